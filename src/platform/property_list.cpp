#include "platform/property_list.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace pravella::plist {
namespace {

// A reader over one plist document; each read function leaves the stream on the end tag of the
// element it read.
class Reader {
 public:
  explicit Reader(const QByteArray& xml) : xml_(xml) {}

  ParseResult run() {
    if (!nextStart()) return fail(QStringLiteral("no <plist> element"));
    if (xml_.name() != QLatin1String("plist")) return fail(QStringLiteral("the root element is not <plist>"));
    if (!nextStart()) return fail(QStringLiteral("the <plist> element is empty"));
    std::optional<QVariant> v = readValue();
    if (!v) return fail(error_);
    // Nothing but the closing </plist> may follow the one value.
    while (!xml_.atEnd()) {
      xml_.readNext();
      if (xml_.isStartElement()) return fail(QStringLiteral("more than one value in <plist>"));
      if (xml_.isCharacters() && !xml_.isWhitespace()) return fail(QStringLiteral("stray text in <plist>"));
    }
    if (xml_.hasError()) return fail(xml_.errorString());
    return ParseResult{std::move(v), {}};
  }

 private:
  ParseResult fail(const QString& why) {
    QString where = QStringLiteral(" (line %1)").arg(xml_.lineNumber());
    return ParseResult{std::nullopt, (xml_.hasError() ? xml_.errorString() : why) + where};
  }

  // Moves to the next start element, skipping white space, comments and the DOCTYPE.
  // Returns false at an end element, at the end of input or on an error.
  bool nextStart() {
    while (!xml_.atEnd()) {
      switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement: return true;
        case QXmlStreamReader::EndElement: return false;
        case QXmlStreamReader::Characters:
          if (!xml_.isWhitespace()) {
            error_ = QStringLiteral("stray text \"%1\"").arg(xml_.text().toString().left(40));
            return false;
          }
          break;
        default: break;
      }
    }
    return false;
  }

  std::optional<QVariant> bad(const QString& why) {
    if (error_.isEmpty()) error_ = xml_.hasError() ? xml_.errorString() : why;
    return std::nullopt;
  }

  std::optional<QString> text() {
    QString t = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml_.hasError()) return std::nullopt;
    return t;
  }

  std::optional<QVariant> readValue() {
    const QString tag = xml_.name().toString();
    if (tag == QLatin1String("string") || tag == QLatin1String("key")) {
      auto t = text();
      if (!t) return bad({});
      return QVariant(*t);
    }
    if (tag == QLatin1String("integer")) {
      auto t = text();
      bool ok = false;
      const qlonglong n = t ? t->trimmed().toLongLong(&ok) : 0;
      if (!ok) return bad(QStringLiteral("<integer> does not hold a whole number"));
      return QVariant(n);
    }
    if (tag == QLatin1String("real")) {
      auto t = text();
      bool ok = false;
      const double d = t ? t->trimmed().toDouble(&ok) : 0;
      if (!ok) return bad(QStringLiteral("<real> does not hold a number"));
      return QVariant(d);
    }
    if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
      auto t = text();
      if (!t || !t->trimmed().isEmpty()) return bad(QStringLiteral("<%1/> must be empty").arg(tag));
      return QVariant(tag == QLatin1String("true"));
    }
    if (tag == QLatin1String("data")) {
      auto t = text();
      if (!t) return bad({});
      auto decoded = QByteArray::fromBase64Encoding(t->simplified().remove(QLatin1Char(' ')).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) return bad(QStringLiteral("<data> is not base64"));
      return QVariant(*decoded);
    }
    if (tag == QLatin1String("date")) {
      auto t = text();
      QDateTime d = t ? QDateTime::fromString(t->trimmed(), Qt::ISODate) : QDateTime();
      if (!d.isValid()) return bad(QStringLiteral("<date> is not an ISO 8601 date"));
      return QVariant(d);
    }
    if (tag == QLatin1String("array")) {
      QVariantList list;
      while (nextStart()) {
        auto v = readValue();
        if (!v) return std::nullopt;
        list.append(*v);
      }
      if (!error_.isEmpty() || xml_.hasError()) return bad({});
      return QVariant(list);
    }
    if (tag == QLatin1String("dict")) {
      QVariantMap map;
      while (nextStart()) {
        if (xml_.name() != QLatin1String("key")) return bad(QStringLiteral("a <dict> entry lacks its <key>"));
        auto key = text();
        if (!key) return bad({});
        if (!nextStart()) return bad(QStringLiteral("the <key> \"%1\" has no value").arg(*key));
        auto v = readValue();
        if (!v) return std::nullopt;
        map.insert(*key, *v);
      }
      if (!error_.isEmpty() || xml_.hasError()) return bad({});
      return QVariant(map);
    }
    return bad(QStringLiteral("unknown element <%1>").arg(tag));
  }

  QXmlStreamReader xml_;
  QString error_;
};

void writeValue(QXmlStreamWriter& w, const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      w.writeStartElement(QStringLiteral("array"));
      for (const QVariant& item : v.toList()) writeValue(w, item);
      w.writeEndElement();
      break;
    }
    case QMetaType::QVariantMap: {
      w.writeStartElement(QStringLiteral("dict"));
      const QVariantMap map = v.toMap();
      for (auto it = map.begin(); it != map.end(); ++it) {
        w.writeTextElement(QStringLiteral("key"), it.key());
        writeValue(w, it.value());
      }
      w.writeEndElement();
      break;
    }
    case QMetaType::Bool: w.writeEmptyElement(v.toBool() ? QStringLiteral("true") : QStringLiteral("false")); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: w.writeTextElement(QStringLiteral("integer"), QString::number(v.toLongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: w.writeTextElement(QStringLiteral("real"), QString::number(v.toDouble(), 'g', 17)); break;
    case QMetaType::QByteArray: w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(v.toByteArray().toBase64())); break;
    case QMetaType::QDateTime:
      w.writeTextElement(QStringLiteral("date"), v.toDateTime().toUTC().toString(Qt::ISODate));
      break;
    default: w.writeTextElement(QStringLiteral("string"), v.toString()); break;
  }
}

}  // namespace

ParseResult parse(const QByteArray& xml) { return Reader(xml).run(); }

QByteArray serialize(const QVariant& value) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(-1);  // one tab, as property lists are usually indented
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("plist"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  writeValue(w, value);
  w.writeEndElement();
  w.writeEndDocument();
  // The writer leaves a carriage return in a text as it is, which a reader takes for a line
  // feed (XML's line ends): written as a reference it reads back as itself. The layout the
  // writer adds holds none, so each one is a text's.
  out.replace('\r', "&#13;");
  return out;
}

std::optional<QVariant> readFile(const QString& path, QString* error, ReadRefusal* refusal) {
  BoundedRead read = readRegularFile(path, kMaxPropertyListBytes);
  if (refusal) *refusal = read.refusal;
  if (!read) {
    if (error) *error = read.error;
    return std::nullopt;
  }
  ParseResult r = parse(read.data);
  if (!r.value && error) *error = QStringLiteral("\"%1\" is not a valid property list: %2").arg(path, r.error);
  return r.value;
}

WriteResult writeFile(const QString& path, const QVariant& value) {
  return writeFileAtomically(path, serialize(value));
}

namespace {

bool xmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The form writeStringArray() writes, read by hand: a million rows read in a fraction of the
// XML reader's time. Whatever this does not know for certain (another header, a comment, an
// entity other than the five and character references, a carriage return that XML would turn
// into a line feed, bytes that are not UTF-8, a character XML cannot hold) gives nothing, and
// the XML reader takes the text.
// `read` is told, now and then, how far the bytes are read: those before it are not looked at
// again.
std::optional<QStringList> readWrittenStringArray(QByteArrayView bytes,
                                                  const std::function<void(const char*)>& read = {}) {
  static constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const auto skipSpace = [&p, end] {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
  };
  const auto take = [&p, end](std::string_view text) {
    if (size_t(end - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0) return false;
    p += text.size();
    return true;
  };
  if (!take(kHead)) return std::nullopt;
  skipSpace();
  if (!take("<plist version=\"1.0\">")) return std::nullopt;
  skipSpace();
  QStringList strings;
  if (take("<array/>")) {
    skipSpace();
    if (!take("</plist>")) return std::nullopt;
    skipSpace();
    return p == end ? std::optional<QStringList>(strings) : std::nullopt;
  }
  if (!take("<array>")) return std::nullopt;
  QString text;
  for (;;) {
    skipSpace();
    if (take("<string/>")) {
      strings.append(QString());
      continue;
    }
    if (!take("<string>")) break;
    const char* close = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    if (!close) return std::nullopt;
    text.clear();
    bool ascii = true;
    const char* from = p;
    const auto flush = [&text, &from](const char* to) {
      if (to > from) text += QString::fromUtf8(from, to - from);
    };
    for (const char* c = p; c < close; ++c) {
      const auto b = static_cast<unsigned char>(*c);
      if (b >= 0x80) {
        ascii = false;
        continue;
      }
      if (b < 0x20 && b != '\t' && b != '\n') return std::nullopt;
      if (b == '>' && c - p >= 2 && c[-1] == ']' && c[-2] == ']') return std::nullopt;
      if (b != '&') continue;
      flush(c);
      const char* semicolon = static_cast<const char*>(std::memchr(c, ';', size_t(close - c)));
      if (!semicolon) return std::nullopt;
      const std::string_view name(c + 1, size_t(semicolon - c - 1));
      if (name == "lt") text += u'<';
      else if (name == "gt") text += u'>';
      else if (name == "amp") text += u'&';
      else if (name == "quot") text += u'"';
      else if (name == "apos") text += u'\'';
      else {
        if (name.size() < 2 || name[0] != '#') return std::nullopt;
        bool ok = false;
        const bool hex = name[1] == 'x';
        const QByteArray digits(name.data() + (hex ? 2 : 1), qsizetype(name.size() - (hex ? 2 : 1)));
        if (digits.isEmpty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), [hex](char d) { return hex ? std::isxdigit(uchar(d)) : std::isdigit(uchar(d)); }))
          return std::nullopt;
        const uint code = digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok || !xmlCharacter(code)) return std::nullopt;
        text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
      }
      from = c = semicolon;
      ++from;
    }
    flush(close);
    // Bytes that are not UTF-8 come out as U+FFFD: the XML reader judges them.
    if (!ascii && text.contains(QChar(0xFFFD)) &&
        !QByteArrayView(p, close - p).contains(QByteArrayView("\xEF\xBF\xBD")))
      return std::nullopt;
    if (!ascii)
      for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
          ++i;
          continue;
        }
        if (!xmlCharacter(u) || QChar::isSurrogate(u)) return std::nullopt;
      }
    strings.append(text);
    p = close;
    if (!take("</string>")) return std::nullopt;
    if (read && (strings.size() & 0xFFFF) == 0) read(p);
  }
  if (!take("</array>")) return std::nullopt;
  skipSpace();
  if (!take("</plist>")) return std::nullopt;
  skipSpace();
  if (p != end) return std::nullopt;
  return strings;
}

// The usual form of a string array, read straight into the list: a table's cells can be
// millions of strings, and a value tree of them takes many times their memory. Anything else
// gives nothing here, and the general reader below says what is wrong with it.
std::optional<QStringList> readPlainStringArray(const QByteArray& bytes) {
  QXmlStreamReader xml(bytes);
  const auto nextStart = [&xml]() -> int {  // 1 a start element, 0 an end element, -1 else
    while (!xml.atEnd()) {
      switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: return 1;
        case QXmlStreamReader::EndElement: return 0;
        case QXmlStreamReader::Characters:
          if (!xml.isWhitespace()) return -1;
          break;
        default: break;
      }
    }
    return -1;
  };
  if (nextStart() != 1 || xml.name() != QLatin1String("plist")) return std::nullopt;
  if (nextStart() != 1 || xml.name() != QLatin1String("array")) return std::nullopt;
  QStringList strings;
  for (int at = nextStart(); at != 0; at = nextStart()) {
    if (at < 0 || xml.name() != QLatin1String("string")) return std::nullopt;
    strings.append(xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    if (xml.hasError()) return std::nullopt;
  }
  // Nothing but the closing </plist> may follow.
  if (nextStart() != 0) return std::nullopt;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() || (xml.isCharacters() && !xml.isWhitespace())) return std::nullopt;
  }
  if (xml.hasError()) return std::nullopt;
  return strings;
}

}  // namespace

namespace {

// A value tree read as an array of strings.
std::optional<QStringList> stringsOf(const ParseResult& parsed, const QString& path, QString* error) {
  if (!parsed.value) {
    if (error) *error = QStringLiteral("\"%1\" is not a valid property list: %2").arg(path, parsed.error);
    return std::nullopt;
  }
  if (parsed.value->typeId() != QMetaType::QVariantList) {
    if (error) *error = QStringLiteral("\"%1\" does not hold an array.").arg(path);
    return std::nullopt;
  }
  QStringList strings;
  for (const QVariant& item : parsed.value->toList()) {
    if (item.typeId() != QMetaType::QString) {
      if (error) *error = QStringLiteral("\"%1\" holds something other than strings.").arg(path);
      return std::nullopt;
    }
    strings.append(item.toString());
  }
  return strings;
}

}  // namespace

std::optional<QStringList> readStringArray(const QString& path, QString* error, ReadRefusal* refusal) {
  const OpenedRegularFile file = openRegularFile(path, kMaxStringArrayBytes);
  if (refusal) *refusal = file.refusal().refusal;
  if (!file) {
    if (error) *error = file.refusal().error;
    return std::nullopt;
  }
  // A table's cells can be tens of megabytes: read through a mapping of the file, whose pages
  // are let go once read, so that the file is never all in memory beside its strings.
  const qint64 size = file.size();
  void* const mapping =
      size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, file.fd(), 0) : MAP_FAILED;
  const auto mapped = mapping == MAP_FAILED ? nullptr : static_cast<uchar*>(mapping);
  struct Unmap {
    uchar* at;
    qint64 size;
    ~Unmap() {
      if (at) ::munmap(at, size_t(size));
    }
  } const unmap{mapped, size};
  QByteArray bytes;
  if (mapped) {
    bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
  } else {
    BoundedRead read = readRegularFile(path, kMaxStringArrayBytes);
    if (refusal) *refusal = read.refusal;
    if (!read) {
      if (error) *error = read.error;
      return std::nullopt;
    }
    bytes = std::move(read.data);
  }
  const auto letGo = [mapped, from = mapped, page = static_cast<qintptr>(::sysconf(_SC_PAGESIZE))](
                         const char* upTo) mutable {
    uchar* to = mapped + ((reinterpret_cast<const uchar*>(upTo) - mapped) / page) * page;
    if (to > from) ::madvise(from, size_t(to - from), MADV_DONTNEED);
    from = std::max(from, to);
  };
  std::optional<QStringList> written = mapped ? readWrittenStringArray(bytes, letGo) : readWrittenStringArray(bytes);
  if (!written) written = readPlainStringArray(bytes);
  if (written) return written;
  // Anything else is judged by the general reader, which says what is wrong with it.
  return stringsOf(parse(bytes), path, error);
}

namespace {

// `s` as the text of an element, in UTF-8, at `to`, which has room for 6 bytes a character;
// the end of what was written. The same escapes as serialize() gives, without its copies.
char* putEscaped(char* to, QStringView s) {
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  const auto put = [&to](const char* text, int size) {
    std::memcpy(to, text, size_t(size));
    to += size;
  };
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = p[i];
    if (c < 0x80) {
      switch (c) {
        case u'<': put("&lt;", 4); break;
        case u'>': put("&gt;", 4); break;
        case u'&': put("&amp;", 5); break;
        case u'"': put("&quot;", 6); break;
        // A carriage return as itself would be read back as a line feed (XML's line ends).
        case u'\r': put("&#13;", 5); break;
        default:
          if (xmlCharacter(c)) *to++ = char(c);
      }
      continue;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
      c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
    else if (QChar::isSurrogate(c))
      c = 0xFFFD;
    if (!xmlCharacter(c)) continue;
    if (c < 0x800) {
      *to++ = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *to++ = char(0xE0 | (c >> 12));
      *to++ = char(0x80 | ((c >> 6) & 0x3F));
    } else {
      *to++ = char(0xF0 | (c >> 18));
      *to++ = char(0x80 | ((c >> 12) & 0x3F));
      *to++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *to++ = char(0x80 | (c & 0x3F));
  }
  return to;
}

}  // namespace

WriteResult writeStringArray(const QString& path, const QStringList& strings) {
  return writeStringArray(path, strings.size(), [&strings](qsizetype i) { return QStringView(strings.at(i)); });
}

PieceSource stringArrayPieces(qsizetype count, std::function<QStringView(qsizetype)> at) {
  // Written as serialize() writes an array of strings, without a value tree in between: a
  // table of a million rows is written in a fraction of the time QXmlStreamWriter takes, in
  // pieces of about a megabyte.
  static constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n\t<array>\n";
  static constexpr char kTail[] = "\t</array>\n</plist>\n";
  static constexpr char kEmpty[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n\t<array/>\n</plist>\n";
  static constexpr char kOpen[] = "\t\t<string>";
  static constexpr char kClose[] = "</string>\n";
  static constexpr qsizetype kPiece = qsizetype{1} << 20;
  struct State {
    QByteArray piece;
    qsizetype next = 0;
    bool headDone = false;
    bool tailDone = false;
  };
  auto state = std::make_shared<State>();
  state->piece.reserve(2 * kPiece);
  return [state, count, at = std::move(at)]() -> QByteArrayView {
    QByteArray& piece = state->piece;
    piece.resize(0);
    if (!state->headDone) {
      // An empty array is an empty element, as QXmlStreamWriter writes it.
      piece += count == 0 ? QByteArrayView(kEmpty) : QByteArrayView(kHead);
      state->headDone = state->tailDone = true;
      if (count == 0) return piece;
      state->tailDone = false;
    }
    while (state->next < count && piece.size() < kPiece) {
      const QStringView s = at(state->next++);
      const qsizetype before = piece.size();
      piece.resize(before + qsizetype(sizeof kOpen - 1) + s.size() * 6 + qsizetype(sizeof kClose - 1));
      char* to = piece.data() + before;
      std::memcpy(to, kOpen, sizeof kOpen - 1);
      to = putEscaped(to + sizeof kOpen - 1, s);
      std::memcpy(to, kClose, sizeof kClose - 1);
      to += sizeof kClose - 1;
      piece.truncate(to - piece.constData());
    }
    if (state->next == count && !state->tailDone && piece.size() < kPiece) {
      piece += kTail;
      state->tailDone = true;
    }
    return piece;
  };
}

WriteResult writeStringArray(const QString& path, qsizetype count,
                             const std::function<QStringView(qsizetype)>& at) {
  return writeFileAtomicallyInPieces(path, stringArrayPieces(count, at));
}

}  // namespace pravella::plist
