/*
 * Compiles a token list, one token per line of text, into a flat array of postfix code records.
 * kaisekiMaesyori splits the text into line views and hands them to a VkParser. Its next() reads
 * tokens, gluing a name to a following suffix ($, #, %) or to a call parenthesis, and kaiseki
 * parses statements until the text is used up. Statement and expression methods descend by
 * precedence, emitting each operator after its operands, and patch relative jumps on if and loop
 * records once their bodies are written. Some parts are compiled into side arrays by pointing out
 * elsewhere, then appended where their order requires; token, index_, out, depth_ and breakLevel
 * are shared by all methods.
 */
#include "lang/parser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "lang/modules.h"
#include "lang/report.h"
#include "lang/text_services.h"
#include "platform/cformat.h"

namespace {

// A token line holds at most 255 characters: longer lines cannot be tokens.
constexpr std::size_t kMaxTokenLine = 255;
// Variable names with their suffix and call names before "(" hold at most 254 bytes.
constexpr std::size_t kMaxName = 254;

// Statements and expressions nest by recursion on the thread that compiles; deeper nesting
// than this is refused ("Too deep nesting.") long before that thread's stack could run out.
constexpr int kMaxNesting = 1000;

// Bytes of 0x80 and above are never punctuation or letters here, whatever the locale says;
// factor_sub lets such bytes start a numeric variable name through its own test.
inline bool isPunct(unsigned char c) { return c < 0x80 && std::ispunct(c); }
inline bool isAlpha(unsigned char c) { return c < 0x80 && std::isalpha(c); }
// A plain byte comparison, so only ASCII 0 to 9 start a number literal.
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Statement words: a token that begins with one of them takes neither a suffix nor a call
// parenthesis (so "format(" is not a call). "*", "/", "+" and "-" of the original table are
// never met here, since punctuation is returned before the table is looked at.
constexpr const char* kCtrl[] = {"for", "while", "repeat", "if", "else", "call", "module"};

// The statement word a token begins with, or null.
const char* statementWordOf(const std::string& t) {
  // A prefix test, so "format" yields "for" and "iffy" yields "if"; the words are tried in table
  // order and the first match is returned.
  for (const char* w : kCtrl) {
    if (t.compare(0, std::strlen(w), w) == 0) return w;
  }
  return nullptr;
}

bool beginsWithStatementWord(const std::string& t) { return statementWordOf(t) != nullptr; }

// Any token beginning with break counts, so "breakx" is a command too.
inline bool isCommand(const std::string& t) { return t.compare(0, 5, "break") == 0; }

inline bool isRelation(const std::string& t) {
  return t == ">" || t == ">=" || t == "<>" || t == "==" || t == "<=" || t == "<";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Code arrays.

int HeapCodeMoemory(VkCodeArray& code, int /*n*/) {
  // Clears the records but keeps the array's storage; the second parameter is ignored and the
  // result is always 1.
  code.clear();
  return 1;
}

int ClearPtrOfCode(VkCodeArray& code, int /*n*/) {
  code.clear();
  return 1;
}

int freeCodeData(VkCodeArray& code, int /*n*/) {
  // Swapping with an empty array also releases the storage, which clear() does not.
  VkCodeArray().swap(code);
  return 1;
}

int SetFunctionToCode(VkCodeArray& code, int* count, const std::string& name, int kind, int argc) {
  // At most kCodeRecords - 1 records: the count after a write may not reach the limit.
  if (static_cast<int>(code.size()) >= kCodeRecords - 1) {
    // Nothing is appended and count is left untouched.
    error_disp("Code stack overflow");
    return 0;
  }
  // Fields not set below keep vk_Code's default values; emit sets jump afterwards.
  vk_Code& rec = code.emplace_back();
  rec.kind = kind;
  rec.argc = argc;
  rec.name = name;
  // Number literals are converted once here; the text stays in the name.
  if (kind == kCodeNumber) rec.number = std::atof(name.c_str());
  // count receives the new size, one past the index of the record just written.
  if (count) *count = static_cast<int>(code.size());
  return 1;
}

int SetToCode(VkCodeArray& code, int* count, const std::string& name, int kind) {
  return SetFunctionToCode(code, count, name, kind, 0);
}

// Returns an empty string when name begins with no statement word; otherwise a sentence naming
// both, e.g. forward and for.
std::string statementWordNameProblem(const std::string& name) {
  const char* word = statementWordOf(name);
  if (!word) return {};
  return pravella::cformat(
      "%s begins with the statement word %s, and a name that begins with one (for, while, repeat, if, else, call, "
      "module) names no call or module.",
      name.c_str(), word);
}

// Scans fncAliasTable in order, at most kAliasEntries entries, stopping at the first empty alias;
// on the first match name is replaced by its target and 1 is returned, otherwise name is unchanged
// and 0 is returned.
int findFuncAlias(std::string& name) {
  const int n = static_cast<int>(fncAliasTable.size());
  for (int i = 0; i < n && i < kAliasEntries; ++i) {
    const AliasEntry& e = fncAliasTable[i];
    if (e.alias.empty()) break;
    if (e.alias == name) {
      name = e.target;
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Reading tokens.

bool VkParser::next() {
  // Lines are views into the caller's text; empty lines come from consecutive newlines and are
  // skipped.
  const int n = static_cast<int>(lines_.size());
  while (index_ < n && lines_[index_].empty()) ++index_;
  // At the end or on a too-long line, token keeps its previous value and index_ stays at that
  // line, so every later call fails the same way.
  if (index_ >= n || lines_[index_].size() > kMaxTokenLine) return false;
  token.assign(lines_[index_]);
  // token[0] exists because empty lines were skipped above.
  const unsigned char first = static_cast<unsigned char>(token[0]);
  // Punctuation and tokens starting with a statement word stand alone: no suffix or "(" is glued
  // to them.
  if (isPunct(first) || beginsWithStatementWord(token)) {
    // Such a name before "(" is no call: the refusal that meets the "(" says why.
    if (!isPunct(first) && token != "if" && token != "for" && token != "while" && token != "module" &&
        index_ + 1 < n && lines_[index_ + 1] == "(") {
      wordCallName_ = token;
      wordCallLine_ = index_ + 1;
    }
    ++index_;
    return true;
  }
  // A name glues to one following suffix line, e.g. "x" then "$" becomes "x$", using up two lines.
  if (index_ + 1 < n) {
    const std::string_view following = lines_[index_ + 1];
    if (following == "$" || following == "#" || following == "%") {
      token += following;
      index_ += 2;
      return true;
    }
    // A one-character name is not glued, so "f" then "(" stay two tokens. The alias lookup runs
    // before "(" is appended, so aliases map bare names.
    if (following == "(" && token.size() >= 2) {
      findFuncAlias(token);
      token += '(';
      index_ += 2;
      return true;
    }
  }
  ++index_;
  return true;
}

// label only identifies the calling site in the message.
bool VkParser::need(const char* label) {
  if (next()) return true;
  error_disp(pravella::cformat("Need more Instruction (%s)", label));
  return false;
}

// Counts nesting across bun, expression, factor and factorNot; on refusal depth_ is unchanged, so
// callers call leave() only after a successful enter.
bool VkParser::enter() {
  if (depth_ >= kMaxNesting) {
    error_disp("Too deep nesting.");
    return false;
  }
  ++depth_;
  return true;
}

bool VkParser::fail(const char* message) {
  // The "(" just read after a name such as "forward": the message it always gave, then why.
  if (token == "(" && index_ - 1 == wordCallLine_ && !wordCallName_.empty()) {
    // index_ - 1 matches because next() has already moved past the "(" line; the usual message is
    // kept and the explanation follows a colon. Both paths return false so callers can return the
    // result directly as 0.
    error_disp(std::string(message) + ": " + statementWordNameProblem(wordCallName_));
    return false;
  }
  error_disp(message);
  return false;
}

// After a command, block or expression statement: the text may end here. A line too long to
// be a token does not end it; the statement rule then meets the old token again and fails.
void VkParser::endStatement() {
  // Example: the tokens a = 1 ; make four lines, and reading ";" leaves index_ at 4. next() then
  // fails here and index_ becomes 5, which stops kaiseki's loop (index_ <= 4). Merely reaching the
  // end leaves index_ at 4, which that loop would still accept.
  if (!next() && index_ >= static_cast<int>(lines_.size())) index_ = static_cast<int>(lines_.size()) + 1;
}

bool VkParser::emit(const std::string& name, int kind, int argc, int jump) {
  // The record limit and its message come from SetFunctionToCode; jump is then set on the record
  // just added.
  if (!SetFunctionToCode(*out, nullptr, name, kind, argc)) return false;
  out->back().jump = jump;
  return true;
}

bool VkParser::emitRecord(const vk_Code& record) {
  // Same limit as SetFunctionToCode, but reported through fail, so the statement-word explanation
  // can be added.
  if (static_cast<int>(out->size()) >= kCodeRecords - 1) return fail("Code stack overflow");
  out->push_back(record);
  return true;
}

bool VkParser::append(const VkCodeArray& records) {
  // Copies one record at a time so the limit is checked for each.
  for (const vk_Code& r : records)
    if (!emitRecord(r)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------
// Statements.

int VkParser::kaiseki(VkCodeArray& code) {
  // Resets the read position and loop level for a fresh compile into code; an empty text fails at
  // the first need.
  out = &code;
  index_ = 0;
  breakLevel = 0;
  if (!need("kaiseki")) return 0;
  // The last token is still parsed as a statement after index_ reaches the line count; only
  // endStatement pushes index_ past it.
  while (index_ <= static_cast<int>(lines_.size())) {
    if (!bun()) return 0;
  }
  return 1;
}

int VkParser::bun() {
  // The statement's result is returned after leave(), so depth_ is restored even on failure.
  if (!enter()) return 0;
  const int ok = statement();
  leave();
  return ok;
}

int VkParser::statement() {
  // The order matters: a token beginning with break is a command before anything else. Tokens
  // matching no statement are compiled as an expression or assignment, which must end with ";".
  if (isCommand(token)) return command();
  if (token == "{") return block();
  if (token == "if") return ifStatement();
  if (token == "for") return forStatement();
  if (token == "while") return whileStatement();
  if (token == "module") return LetModule(*this);
  if (!let_bun()) return 0;
  if (token != ";") return fail("missing ';' or need more arguments");
  if (!emit(";", kCodeOperator)) return 0;
  endStatement();
  return 1;
}

int VkParser::command() {
  // A break is named with the current loop level, e.g. "break-02" inside two nested loops, the
  // same two digits as the innermost loop's gotoX record; at top level it is "break-00".
  auto emitCommand = [this] {
    return token == "break" ? emit(pravella::cformat("break-%02d", breakLevel), kCodeCommand)
                            : emit(token, kCodeCommand);
  };
  if (!emitCommand() || !need("bun_01")) return 0;
  // Everything up to ";" follows the command: more commands and expressions, emitted one after
  // another with no separator records.
  while (token != ";") {
    if (isCommand(token)) {
      if (!emit(token, kCodeCommand) || !need("bun_02")) return 0;
    } else if (!expression()) {
      return 0;
    }
  }
  if (!emit(";", kCodeOperator)) return 0;
  endStatement();
  return 1;
}

int VkParser::block() {
  // bun runs at least once, so a "{" directly followed by "}" reaches factor_sub and fails there.
  // Each bun ends on the next statement's first token, so the loop stops when that token is "}",
  // and endStatement then reads past it.
  if (!need("bun_03")) return 0;
  do {
    if (!bun()) return 0;
  } while (token != "}");
  endStatement();
  return 1;
}

int VkParser::ifStatement() {
  if (!need("LetIf_01")) return 0;
  if (token != "(") return fail("missing '('");
  if (!need("LetIf_02") || !expression()) return 0;
  if (token != ")") return fail("missing ')'");
  if (!need("LetIf_03")) return 0;
  // Layout: condition code, the if record and the body, then with else a goto record and the else
  // body. With if at 10 and a body at 11 to 13, no else gives jump 4 (to 14). With else, goto sits
  // at 14 and if jumps 5 (to 15); an else body at 15 and 16 makes goto jump 3 (to 17).
  const int ifAt = static_cast<int>(out->size());
  // The if record is written before its body, so its jump is patched only once the body's size is
  // known.
  if (!emit("if", kCodeControl) || !bun()) return 0;
  if (token == "else") {
    const int gotoAt = static_cast<int>(out->size());
    if (!emit("goto", kCodeControl)) return 0;
    (*out)[ifAt].jump = gotoAt - ifAt + 1;
    if (!need("LetIf_04") || !bun()) return 0;
    (*out)[gotoAt].jump = static_cast<int>(out->size()) - gotoAt;
  } else {
    (*out)[ifAt].jump = static_cast<int>(out->size()) - ifAt;
  }
  return 1;
}

int VkParser::forStatement() {
  // Raised before anything is parsed, so breaks inside the body and the closing gotoX carry the
  // same level.
  ++breakLevel;
  VkCodeArray step;
  if (!need("LetFor_01")) return 0;
  if (token != "(") return fail("missing '('");
  // The init's code goes into the program without the ";" record a statement would add.
  if (!need("LetFor_02") || !let_bun()) return 0;
  if (token != ";") return fail("missing ';'");
  if (!need("LetFor_03")) return 0;
  // top is the first record of the condition, where every iteration starts again.
  const int top = static_cast<int>(out->size());
  if (!expression()) return 0;
  if (token != ";") return fail("missing ';'");
  if (!need("LetFor_04")) return 0;
  const int ifAt = static_cast<int>(out->size());
  if (!emit("if", kCodeControl)) return 0;
  // The step is written before the body but runs after each pass, so it is compiled aside and
  // appended after the body.
  VkCodeArray* program = out;
  out = &step;
  const int stepOk = let_bun();
  // out is restored before the result is tested, so on failure it never points at the local step
  // array after return.
  out = program;
  if (!stepOk) return 0;
  if (token != ")") return fail("missing ')'");
  if (!need("LetFor_05") || !bun() || !append(step)) return 0;
  // Example: condition at 5 to 7, if at 8, body at 9 to 11, step at 12 and 13. gotoX at 14 gets
  // jump 5 - 14 = -9 back to the condition, and if gets 15 - 8 = 7, just past gotoX.
  const int endAt = static_cast<int>(out->size());
  if (!emit(pravella::cformat("gotoX-%02d", breakLevel), kCodeControl, 0, top - endAt)) return 0;
  (*out)[ifAt].jump = static_cast<int>(out->size()) - ifAt;
  --breakLevel;
  return 1;
}

int VkParser::whileStatement() {
  ++breakLevel;
  // top is taken before the condition is parsed, so gotoX returns to the condition's first record;
  // the if jump then lands just past gotoX, as in forStatement.
  const int top = static_cast<int>(out->size());
  if (!need("LetWhile_01")) return 0;
  if (token != "(") return fail("missing '('");
  if (!need("LetWhile_02") || !expression()) return 0;
  if (token != ")") return fail("missing ')'");
  if (!need("LetWhile_03")) return 0;
  const int ifAt = static_cast<int>(out->size());
  if (!emit("if", kCodeControl) || !bun()) return 0;
  const int endAt = static_cast<int>(out->size());
  if (!emit(pravella::cformat("gotoX-%02d", breakLevel), kCodeControl, 0, top - endAt)) return 0;
  (*out)[ifAt].jump = static_cast<int>(out->size()) - ifAt;
  --breakLevel;
  return 1;
}

// An expression statement or an assignment: the left side is compiled aside, since for an
// assignment its code (the variable record) must follow the right side's.
int VkParser::let_bun() {
  VkCodeArray left;
  VkCodeArray* program = out;
  out = &left;
  const int ok = expression();
  out = program;
  if (!ok) return 0;
  // Example: a = b + 1 compiles to b 1 + a =; without "=" the left code is appended unchanged.
  if (token != "=") return append(left) ? 1 : 0;
  // The right side stops at any token it cannot use, so a second "=" is left in token for the
  // caller's test.
  if (!need("let_bun_01") || !expression() || !append(left)) return 0;
  return emit("=", kCodeOperator) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Expressions.

int VkParser::expression() {
  if (!enter()) return 0;
  // Precedence from loosest: or, and, relations, + and -, then * / x %, then ^ and the postfix
  // operators. Each level emits its operator after both operands, left to right, so a or b or c
  // gives a b or c or.
  const int ok = orChain();
  leave();
  return ok;
}

int VkParser::orChain() {
  if (!expression_A()) return 0;
  while (token == "or" || token == "orF") {
    const std::string op = token;
    if (!need("expression_01") || !expression_A() || !emit(op, kCodeLogical)) return 0;
  }
  return 1;
}

int VkParser::expression_A() {
  if (!expression_B()) return 0;
  while (token == "and" || token == "andF") {
    const std::string op = token;
    if (!need("expression_A") || !expression_B() || !emit(op, kCodeLogical)) return 0;
  }
  return 1;
}

int VkParser::expression_B() {
  if (!expression_C()) return 0;
  // Relations chain like the other levels: a < b < c gives a b < c <.
  while (isRelation(token)) {
    const std::string op = token;
    if (!need("expression_B") || !expression_C() || !emit(op, kCodeRelation)) return 0;
  }
  return 1;
}

int VkParser::expression_C() {
  // Example: -a + b gives -1 a * b +. The label names only mark which need call ran.
  const bool sign = token == "-" || token == "+";
  if (sign) {
    // A leading sign multiplies the first term only: -2^2 is -(2^2).
    if (!emit(token == "-" ? "-1" : "1", kCodeNumber) || !need("expression_C_01")) return 0;
  }
  if (!term()) return 0;
  if (sign && !emit("*", kCodeOperator)) return 0;
  bool first = true;
  while (token == "+" || token == "-") {
    const std::string op = token;
    const char* label = sign ? "expression_C_02" : first ? "expression_C_03" : "expression_C_04";
    first = false;
    if (!need(label) || !term() || !emit(op, kCodeOperator)) return 0;
  }
  return 1;
}

int VkParser::term() {
  if (!factor()) return 0;
  // Only the first character is tested, so any token starting with *, /, x or % after a factor is
  // taken as this operator.
  while (!token.empty() && std::strchr("*/x%", token[0]) != nullptr) {
    const std::string op = token;
    if (!need("term") || !factor() || !emit(op, kCodeOperator)) return 0;
  }
  return 1;
}

int VkParser::factor() {
  if (!enter()) return 0;
  // Guarded by enter because ^ recurses into factor.
  const int ok = powers();
  leave();
  return ok;
}

int VkParser::powers() {
  if (!factor_sub()) return 0;
  while (!token.empty() && token[0] == '^') {
    // The right operand is a whole factor, so ^ groups to the right: 2^3^2 gives 2 3 2 ^ ^.
    if (!need("factor_01") || !factor() || !emit("^", kCodeOperator)) return 0;
  }
  // Postfix ' and ! are emitted right after their operand, in a fixed order: ^ first, then ', then
  // !, then one ++ or --.
  while (!token.empty() && token[0] == '\'') {
    if (!emit("'", kCodeOperator) || !need("factor_02")) return 0;
  }
  while (!token.empty() && token[0] == '!') {
    if (!emit("!", kCodeOperator) || !need("factor_03")) return 0;
  }
  if (token == "++" || token == "--") {
    // Only a plain numeric variable record may take ++ or --; i++ becomes i 1 + i =, the variable
    // record being copied so the sum is assigned back to it.
    if (out->empty() || out->back().kind != kCodeNumVariable) return fail("Need numerical variable");
    const vk_Code var = out->back();
    if (!emit("1", kCodeNumber) || !emit(token == "++" ? "+" : "-", kCodeOperator) || !emitRecord(var) ||
        !emit("=", kCodeOperator) || !need("factor_04"))
      return 0;
  }
  return 1;
}

int VkParser::factorNot() {
  const std::string op = token;
  if (!enter()) return 0;
  // The operand is factor_sub only, so not a + b negates a alone; enter guards the direct
  // recursion of "not not a".
  const int ok = need("factorNot") && factor_sub() && emit(op, kCodeLogical);
  leave();
  return ok;
}

int VkParser::factor_sub() {
  if (token == "not" || token == "notF") return factorNot();
  if (token.empty()) return fail("Undefined instructions");
  const unsigned char first = static_cast<unsigned char>(token[0]);
  const char last = token.back();
  // named keeps one-character tokens out of the suffix and call tests; a lone "(" ends in "(" and
  // would otherwise be taken as a call with an empty name.
  const bool named = token.size() >= 2;
  if (isDigit(first)) {
    std::string text = token;
    // Hex literals are turned into decimal text first, so the record's name and number hold the
    // same value.
    if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
      text = pravella::cformat("%g", HexToDec(std::string_view(token).substr(2)));
    if (!emit(text, kCodeNumber)) return 0;
    return need("SetNumValue") ? 1 : 0;
  }
  if (first == '"') {
    std::string text;
    // Drops the first and last characters, the quotes; a one-character token gives an empty
    // string.
    const std::string_view inner =
        token.size() >= 2 ? std::string_view(token).substr(1, token.size() - 2) : std::string_view();
    // The two characters backslash and colon become a newline; if swapTextString fails, the inner
    // text is kept as it is.
    if (!swapTextString(inner, "\\:", "\n", text)) text.assign(inner);
    // A string record has an empty name and carries its text in data.
    if (!emit("", kCodeString)) return 0;
    out->back().data = std::move(text);
    out->back().hasData = true;
    return need("SetStrValue") ? 1 : 0;
  }
  if (named && (last == '$' || last == '#')) {
    if (token.size() > kMaxName) return fail("Too long name.");
    if (!emit(token, last == '$' ? kCodeStrVariable : kCodeGraphVariable)) return 0;
    return need(last == '$' ? "SetStrVariable" : "SetGraphVariable") ? 1 : 0;
  }
  if (named && last == '%') return SetNumVariable(true);
  if (named && last == '(') return call();
  if (isCommand(token)) {
    const std::string name = token == "break" ? pravella::cformat("break-%02d", breakLevel) : token;
    if (!emit(name, kCodeCommand)) return 0;
    return need("SetCommand") ? 1 : 0;
  }
  if (isAlpha(first) || first == '_' || first >= 0x80) return SetNumVariable(false);
  if (token == "(") {
    if (!need("factorKakko_01") || !expression()) return 0;
    if (token != ")") return fail("missing ')'");
    return need("factorKakko_02") ? 1 : 0;
  }
  if (token == "|") return factorTeisu();
  return fail("Undefined instructions");
}

// A numeric or integer variable, with an optional index [rows, columns].
int VkParser::SetNumVariable(bool integer) {
  if (token.size() > kMaxName) return fail("Too long name.");
  const std::string var = token;
  const int kind = integer ? kCodeIntVariable : kCodeNumVariable;
  const char* l = integer ? "SetIntVariable_0" : "SetNumVariable_0";
  auto label = [l](int k) { return std::string(l) + static_cast<char>('0' + k); };
  if (!need(label(1).c_str())) return 0;
  // Without "[" the variable is emitted alone. With it, each range pushes a lower and an upper
  // value, then "@" and the variable follow: a[2,3] gives 2 0 3 0 @ a.
  if (token.empty() || token[0] != '[') return emit(var, kind) ? 1 : 0;
  if (!need(label(2).c_str()) || !range(integer, true, var)) return 0;
  if (token != ",") return fail("Invalid structure");
  if (!need(label(5).c_str()) || !range(integer, false, var)) return 0;
  if (token != "]") return fail("missing ']'");
  if (!emit("@", kCodeOperator) || !emit(var, kind)) return 0;
  return need(label(8).c_str()) ? 1 : 0;
}

// One index range: "#" (all: from 1 to msize or nsize of the variable), an expression, or an
// expression, the vertical bar and a second expression. A single expression gets 0 as its
// upper bound, which the element operator reads as "the same as the lower".
int VkParser::range(bool integer, bool rows, const std::string& var) {
  const char* l = integer ? "SetIntVariable_0" : "SetNumVariable_0";
  auto label = [l](int k) { return std::string(l) + static_cast<char>('0' + k); };
  // Only the first character is tested. Example: a[#,2] gives 1 a msize 2 0 @ a, msize taking one
  // argument.
  if (!token.empty() && token[0] == '#') {
    if (!emit("1", kCodeNumber) || !emit(var, integer ? kCodeIntVariable : kCodeNumVariable) ||
        !emit(rows ? "msize" : "nsize", kCodeFunction, 1))
      return 0;
    return need(label(rows ? 3 : 6).c_str()) ? 1 : 0;
  }
  if (!expression()) return 0;
  // With "|" the second expression is the upper bound, e.g. 1|3 gives 1 3.
  if (token == "|") {
    if (!need(label(rows ? 4 : 7).c_str()) || !expression()) return 0;
    return 1;
  }
  return emit("0", kCodeNumber) ? 1 : 0;
}

int VkParser::call() {
  // The name is the token without its trailing "("; any alias was already applied by next().
  const std::string name = token.substr(0, token.size() - 1);
  if (name.size() > kMaxName) return fail("Too long name.");
  if (!need("SetFunction_01")) return 0;
  int argc = 0;
  // At least one argument is parsed, so "f(" directly followed by ")" fails in factor_sub;
  // arguments are separated by "," and ended by ")".
  for (;;) {
    if (!expression()) return 0;
    ++argc;
    if (token == ",") {
      if (!need("SetFunction_02")) return 0;
      continue;
    }
    if (token == ")") break;
    return fail("Illegal use of arguments");
  }
  int slot = 0;
  // findModule decides between a module record and a function record; the slot it fills is not
  // used here. argc counts the arguments, e.g. 2 for f(a, b).
  if (!emit(name, findModule(name, &slot) ? kCodeModule : kCodeFunction, argc)) return 0;
  return need("SetFunction_03") ? 1 : 0;
}

int VkParser::factorTeisu() {
  int rows = 0;
  int elements = 0;
  // Rows are written |1,2||3,4|: after a row's closing "|", the next token must be "|" again to
  // open another row.
  do {
    if (!need("factorTeisu_01")) return 0;
    for (;;) {
      if (!expression()) return 0;
      ++elements;
      if (token == ",") {
        if (!need("factorTeisu_02")) return 0;
        continue;
      }
      if (token == "|") break;
      return fail("missing '|'");
    }
    ++rows;
    if (!need("factorTeisu_03")) return 0;
  } while (token == "|");
  // rows is at least 1 here, since the loop counts a row before testing. Example: six elements in
  // two rows give three per row.
  if (elements % rows != 0) return fail("Invalid Teisu format");
  // The record's argc holds the elements per row and its jump holds the row count.
  return emit("|", kCodeOperator, elements / rows, rows) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------

int kaisekiMaesyori(const std::string& tokens, VkCodeArray& code, int* count) {
  std::vector<std::string_view> lines;
  const std::string_view text(tokens);
  std::size_t start = 0;
  // Splits on '\n'; a final newline adds no empty line, while two newlines in a row add one, which
  // next() skips.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // The views point into tokens, which outlives the parser created below.
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // The line table has room for kCodeRecords lines; a longer text is refused, not cut.
    if (lines.size() > static_cast<std::size_t>(kCodeRecords)) {
      error_disp("Too many instructions.");
      return 0;
    }
  }
  // code is cleared before parsing, and count is set even on failure, to the number of records
  // written before the error.
  code.clear();
  VkParser parser(std::move(lines));
  const int ok = parser.kaiseki(code);
  if (count) *count = static_cast<int>(code.size());
  return ok;
}
