// The kana and character-width built-ins of the letter T, and text2Pict.

#include "lang/builtins/functions_t_parts.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/color_table.h"
#include "graphics/text_picture.h"
#include "lang/builtins/functions_c_args.h"
#include "lang/stdlib/kana_conversion.h"
#include "lang/stdlib/kanji_code.h"
#include "lang/stdlib/low_bits.h"
#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace pravella::builtins {

namespace {

// Pops the top argument into buffer and copies its bytes up to the first zero byte into out.
// Returns 0 when the pop fails or the argument is not a string, and 1 otherwise.
int popText(CalcStackEntry* stack, int* sp, double* buffer, std::string& out) {
  VkArg arg;
  if (!vkPopArg(stack, sp, buffer, &arg)) return 0;
  if (!arg.isString()) return invalidArguments();
  out.assign(reinterpret_cast<const char*>(buffer));
  return 1;
}

// The length pushed is text.size(), so the string's own length is used rather than a scan for a
// terminator.
int pushText(CalcStackEntry* stack, int* sp, const std::string& text) {
  return pushString(stack, sp, text.c_str(), static_cast<int>(text.size()));
}

// Shows "Bad code" and returns 0, so a caller can end with return badCode() to report a failed
// conversion.
int badCode() {
  error_disp("Bad code");
  return 0;
}

using KanaFn = int (*)(std::string&);

// Pops the string argument into vk_ta and copies it. Fn converts the copy in place, and the
// converted text is pushed as the result. Each converter gets its own instantiation, so the two
// built-ins below share this one body.
template <KanaFn Fn>
int kanaInPlace(CalcStackEntry* stack, int* sp) {
  std::string text;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  Fn(text);
  return pushText(stack, sp, text);
}

}  // namespace

int toKatakanaBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return kanaInPlace<toKatakana>(stack, sp);
}

int toHiraganaBuiltin(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  return kanaInPlace<toHiragana>(stack, sp);
}

// Converts each two-byte Shift JIS pair to JIS in place, then converts the JIS codes from full
// width to half width. For a 5-byte string, the pairs start at bytes 0, 2 and 4. The last pair is
// byte 4 with a zero.
int toHankakuSJIS(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string text;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  // The string is a run of two-byte characters; an odd last byte pairs with the terminator.
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned char pair[2] = {static_cast<unsigned char>(text[i]),
                             i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : static_cast<unsigned char>(0)};
    sjistojis(pair);
    text[i] = static_cast<char>(pair[0]);
    // Only existing bytes are written back, so the string keeps its length when the zero byte was
    // added to fill a pair.
    if (i + 1 < text.size()) text[i + 1] = static_cast<char>(pair[1]);
  }
  std::string out;
  // The whole string is refused with "Bad code" when DoZen2Han fails; no partial result is pushed.
  if (!DoZen2Han(pravella::jisCodesOf(text), out)) return badCode();
  return pushText(stack, sp, out);
}

// Here the input bytes are already taken as JIS, so there is no Shift JIS step.
int toHankakuJIS(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string text, out;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  if (!DoZen2Han(pravella::jisCodesOf(text), out)) return badCode();
  return pushText(stack, sp, out);
}

int toZenkakuJIS(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string text;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  std::vector<uint16_t> codes;
  // han2zen fills codes with JIS values, and bytesOfJisCodes turns those values into the bytes
  // that are pushed.
  if (!han2zen(text, codes)) return badCode();
  return pushText(stack, sp, pravella::bytesOfJisCodes(codes));
}

int toZenkakuSJIS(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string text;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  std::vector<uint16_t> codes;
  if (!han2zen(text, codes)) return badCode();
  std::string out = pravella::bytesOfJisCodes(codes);
  // out.data() gives writable bytes, so the JIS bytes become Shift JIS in place before the push.
  DoJis2sJis(out.data());
  return pushText(stack, sp, out);
}

int toZenkakuJIS_Omoji(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string text;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  std::vector<uint16_t> codes;
  if (!han2zen(text, codes)) return badCode();
  // The original text and the codes from han2zen are both passed in before the codes are turned
  // into bytes.
  DoHenkanEisuji2ZenkakuJIS(text, codes);
  return pushText(stack, sp, pravella::bytesOfJisCodes(codes));
}

int toSeion(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  std::string text;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  std::vector<uint16_t> codes;
  // A failing to_seion is reported as "Bad code".
  if (!to_seion(pravella::jisCodesOf(text), codes)) return badCode();
  return pushText(stack, sp, pravella::bytesOfJisCodes(codes));
}

namespace {

// A colour argument: a 1 x 3 row of 0..255 values or a colour name.
int popColour(CalcStackEntry* stack, int* sp, RGBColor* colour) {
  // The argument is popped into vk_tc, which every later pop of text2Pict may overwrite, so the
  // colour is converted before this returns.
  VkArg arg;
  if (!vkPopArg(stack, sp, vk_tc, &arg)) return 0;
  double rgb[3] = {0, 0, 0};
  // Only a 1 x 3 real row is read as channels. A string is read as a colour name, and any other
  // shape or type is refused.
  if (arg.isReal() && arg.rows == 1 && arg.cols == 3) {
    // A channel is the low byte of its integer part, however large (4294967551 is 255).
    if (!pravella::refuseNoIntegerPart(vk_tc, 1, 3, "the colour")) return 0;
    // Each channel keeps only the low byte of its integer part.
    for (int k = 0; k < 3; ++k) rgb[k] = pravella::integerLowByte(vk_tc[k]);
  } else if (arg.isString()) {
    DoGetUnixColor(reinterpret_cast<const char*>(vk_tc), rgb);
  } else {
    return invalidArguments();
  }
  *colour = getRGBColorFrom256value(rgb[0], rgb[1], rgb[2]);
  return 1;
}

// A text size or margin: a 16-bit whole number, refused naming it past that.
int popWhole(CalcStackEntry* stack, int* sp, double* buffer, int* value, const char* which) {
  // The first element of any numeric argument is used. integerPartIn refuses values outside
  // -32767..32767 and puts `which` in the message.
  VkArg arg;
  if (!vkPopArg(stack, sp, buffer, &arg)) return 0;
  if (!arg.isNumber()) return invalidArguments();
  long long whole = 0;
  if (!pravella::integerPartIn(buffer[0], -32767, 32767, which, &whole)) return 0;
  *value = static_cast<int>(whole);
  return 1;
}

// Texts longer than a length-prefixed string holds are refused rather than cut.
constexpr std::size_t kPascalBytes = 255;

}  // namespace

// Arguments are popped last first: background, text colour, size, font, margin (only with 6
// arguments) and text. With 6 arguments the size is argument 4, and with 5 it is argument 3. That
// is why the refusal names position 4 or 3.
int text2Pict(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  RGBColor background, textColour;
  int size = 0, margin = 0;
  std::string font, text;
  // Background is popped first because it is the last argument. Because of the short circuit, a
  // failed background pop leaves the text colour unpopped.
  if (!popColour(stack, sp, &background) || !popColour(stack, sp, &textColour)) return 0;
  if (!popWhole(stack, sp, vk_tc, &size, "text size")) return 0;
  // A size below 1 point has no text to draw; it was drawn at 12 as if none were given.
  if (size < 1)
    return pravella::refuseArgument(pravella::kInvalidArguments, count == 6 ? 4 : 3, 0, 1, 1, vk_tc[0],
                                    "not a text size from 1 to 32767");
  // Size has already been copied out of vk_tc, so the font can reuse that buffer.
  if (!popText(stack, sp, vk_tc, font)) return 0;
  // Fonts over 255 bytes are refused, like the text below.
  if (font.size() > kPascalBytes) return invalidArguments();
  // In the 5-argument form the margin stays 0.
  if (count == 6 && !popWhole(stack, sp, vk_tb, &margin, "margin")) return 0;
  if (!popText(stack, sp, vk_ta, text)) return 0;
  if (text.size() > kPascalBytes) return invalidArguments();
  pravella::Picture picture;
  // Any failure of DoText2Picture is reported as a picture past 32767 pixels, using the size and
  // margin given.
  if (!DoText2Picture(text, font, margin, size, textColour, background, &picture)) {
    error_disp(
        pravella::cformat("Invalid arguments: the text at size %d with a margin of %d makes a picture past "
                          "32767 pixels.",
                          size, margin));
    return 0;
  }
  // The picture's bytes are pushed as a picture value, with its byte count as the length.
  return PushToStack(stack, sp, picture.bytes().constData(), kValuePicture, static_cast<int>(picture.size()), 0);
}

}  // namespace pravella::builtins
