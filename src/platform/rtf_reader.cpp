// The RTF reader's document: the parser's runs, paragraphs, tables and attachments become a
// QTextDocument with their formats.

#include <QImage>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLength>
#include <QTextList>
#include <QTextTable>

#include <QElapsedTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "platform/font_aliases.h"
#include "platform/right_to_left.h"
#include "platform/rtf.h"
#include "platform/rtf_parser.h"

namespace pravella::rtf {
namespace {

using detail::AskedWidth;
using detail::Group;
using detail::ParaState;
using detail::RowCells;

class DocumentSink : public detail::Sink {
 public:
  DocumentSink(QTextDocument& doc, const detail::Tables& tables)
      : doc_(doc), cursor_(&doc), tables_(tables) {}
  ~DocumentSink() override { endEdit(); }
  DocumentSink(const DocumentSink&) = delete;
  DocumentSink& operator=(const DocumentSink&) = delete;

  // What goes in until endEdit is one change of the document: its listeners and its layout
  // hear of it once, not at each run and paragraph, and the cursor does not place itself on a
  // layout of each new paragraph (which made one for every paragraph, some hundred bytes each).
  void beginEdit() {
    if (!edit_.isNull()) return;
    edit_ = QTextCursor(&doc_);
    edit_.beginEditBlock();
  }
  void endEdit() {
    if (edit_.isNull()) return;
    QTextCursor edit = std::exchange(edit_, QTextCursor());
    edit.endEditBlock();
  }

  bool wantsFormats() const override { return true; }

  void begin() override {
    fonts::installFontAliases();
    undo_ = doc_.isUndoRedoEnabled();
    doc_.setUndoRedoEnabled(false);
    doc_.clear();
    // A document without \deftab has the default tab stops, whatever the last one had.
    QTextOption option = doc_.defaultTextOption();
    option.setTabStopDistance(QTextOption().tabStopDistance());
    doc_.setDefaultTextOption(option);
    cursor_ = QTextCursor(&doc_);
    beginEdit();
  }

  void text(const QString& run, const Group& g) override { cursor_.insertText(run, charFormat(g)); }

  void paragraphEnd(const ParaState& pa, const QString& listMarker, const Group& g) override {
    cursor_.setBlockFormat(blockFormat(pa, listMarker));
    keepEmptyParagraphsFormat(g);
    applyList(pa, listMarker);
    cursor_.insertBlock(QTextBlockFormat(), charFormat(g));
  }

  void cellEnd(const ParaState& pa, const QString& listMarker, const Group& g) override {
    cursor_.setBlockFormat(blockFormat(pa, listMarker));
    keepEmptyParagraphsFormat(g);
  }

  void startTable(int columns, const RowCells& cells) override {
    // The paragraph before the table ended with \par, which began an empty one; Qt puts a
    // table behind a paragraph of its own, so the empty one is taken back.
    if (cursor_.block().length() == 1 && cursor_.position() > 0) {
      QTextCursor before(cursor_);
      before.movePosition(QTextCursor::PreviousBlock);
      if (!before.currentTable() && !before.currentList()) cursor_.deletePreviousChar();
    }
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    setWidths(format, cells);
    table_ = cursor_.insertTable(1, columns, format);
    moveToCell(0, 0);
  }

  void appendRow() override { table_->appendRows(1); }
  void appendColumn() override { table_->appendColumns(1); }
  void moveToCell(int row, int column) override {
    cursor_ = table_->cellAt(row, column).firstCursorPosition();
  }

  void tabIntoCell(int row, int column) override {
    cursor_ = table_->cellAt(row, column).lastCursorPosition();
    cursor_.insertText(QStringLiteral("\t"));
  }

  void mergeCells(int row, int column, int rows, int columns) override {
    // Qt would join the text of the cells taken in by a space or a paragraph as it sees fit;
    // each one's text goes in as paragraphs of its own, as the plain text reader puts it.
    for (int r = row; r < row + rows; ++r)
      for (int c = column; c < column + columns; ++c) {
        if (r == row && c == column) continue;
        const QTextTableCell cell = table_->cellAt(r, c);
        if (cell.firstPosition() == cell.lastPosition()) continue;
        QTextCursor from = cell.firstCursorPosition();
        from.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        const QTextDocumentFragment moved = from.selection();
        from.removeSelectedText();
        QTextCursor to = table_->cellAt(row, column).lastCursorPosition();
        to.insertBlock();
        to.insertFragment(moved);
      }
    table_->mergeCells(row, column, rows, columns);
  }

  void endTable() override {
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
  }

  void rowEnd(const RowCells& cells) override {
    // Row properties may come at the end of the row: the widths are taken when they are known.
    if (table_->format().columnWidthConstraints().isEmpty() && !cells.cellx.empty()) {
      QTextTableFormat format = table_->format();
      setWidths(format, cells);
      table_->setFormat(format);
    }
  }

  void attachment(const Attachment& a, QSizeF size, const Group& g) override {
    cursor_.setCharFormat(charFormat(g));
    insertAttachment(cursor_, a.fileName, a.data, size, a.sourceFolder);
  }

  void defaultTabStop(int twips) override {
    QTextOption option = doc_.defaultTextOption();
    option.setTabStopDistance(twips / 20.0);
    doc_.setDefaultTextOption(option);
  }

  void finish(const ParaState& lastPara, const QString& listMarker, const Group* lastChars) override {
    cursor_.setBlockFormat(blockFormat(lastPara, listMarker));
    if (!cursor_.block().text().isEmpty()) applyList(lastPara, listMarker);
    // A document without text (a template) still gives what is typed into it its font.
    if (doc_.isEmpty()) {
      const QTextCharFormat chars = lastChars ? charFormat(*lastChars) : QTextCharFormat();
      cursor_.setBlockCharFormat(chars);
      cursor_.setCharFormat(chars);
    } else if (lastChars) {
      keepEmptyParagraphsFormat(*lastChars);
    }
    endEdit();
    doc_.setUndoRedoEnabled(undo_);
  }

 private:
  QTextCharFormat charFormat(const Group& g) const {
    QTextCharFormat f;
    const detail::CharState& ch = g.ch;
    int font = ch.font;
    if (font < 0) font = tables_.fontIndexOf(tables_.defaultFont);
    const auto& fonts = tables_.fonts;
    if (font >= 0 && font < static_cast<int>(fonts.size()) &&
        !fonts[static_cast<size_t>(font)].name.isEmpty())
      f.setFontFamilies(QStringList{fonts[static_cast<size_t>(font)].name});
    f.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold) f.setFontWeight(QFont::Bold);
    if (ch.italic) f.setFontItalic(true);
    if (ch.underline) f.setFontUnderline(true);
    if (ch.strike) f.setFontStrikeOut(true);
    const auto& colors = tables_.colors;
    if (ch.fg > 0 && ch.fg < static_cast<int>(colors.size()) && colors[static_cast<size_t>(ch.fg)].isValid())
      f.setForeground(colors[static_cast<size_t>(ch.fg)]);
    if (ch.bg > 0 && ch.bg < static_cast<int>(colors.size()) && colors[static_cast<size_t>(ch.bg)].isValid())
      f.setBackground(colors[static_cast<size_t>(ch.bg)]);
    if (ch.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (ch.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!g.href.isEmpty()) {
      f.setAnchor(true);
      f.setAnchorHref(g.href);
    }
    return f;
  }

  // An empty paragraph keeps the character format in force at its end as its block's, which is
  // what is typed into it; a paragraph with text has its formats in its text. A link's text
  // does not go on into it. Mostly the paragraph has it already, from the mark before it: a
  // memo of many empty lines is not changed at each.
  void keepEmptyParagraphsFormat(const Group& g) {
    if (cursor_.block().length() != 1) return;
    QTextCharFormat f = charFormat(g);
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    if (cursor_.blockCharFormat() != f) cursor_.setBlockCharFormat(f);
  }

  static QTextBlockFormat blockFormat(const ParaState& pa, const QString& listMarker) {
    QTextBlockFormat f;
    switch (pa.align) {
      case 1:
        f.setAlignment(Qt::AlignLeft);
        break;
      case 2:
        f.setAlignment(Qt::AlignHCenter);
        break;
      case 3:
        f.setAlignment(Qt::AlignRight);
        break;
      case 4:
        f.setAlignment(Qt::AlignJustify);
        break;
      default:
        break;
    }
    // Distances: twips to points, which the document takes as its units. A list item's
    // indents are the list's own, which the list draws.
    const bool listItem = detail::isListItem(pa, listMarker);
    if (pa.left && !listItem) f.setLeftMargin(pa.left / 20.0);
    if (pa.first && !listItem) f.setTextIndent(pa.first / 20.0);
    if (pa.right) f.setRightMargin(pa.right / 20.0);
    if (pa.before) f.setTopMargin(pa.before / 20.0);
    if (pa.after) f.setBottomMargin(pa.after / 20.0);
    if (pa.lineSpacing > 0 && pa.lineMultiple)
      f.setLineHeight(pa.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (pa.lineSpacing > 0)
      f.setLineHeight(pa.lineSpacing / 20.0, QTextBlockFormat::MinimumHeight);
    else if (pa.lineSpacing < 0)
      f.setLineHeight(-pa.lineSpacing / 20.0, QTextBlockFormat::FixedHeight);
    if (!pa.tabs.isEmpty()) f.setTabPositions(pa.tabs);
    return f;
  }

  // The style a list item's marker shows: "1." numbers, "a)" letters, "iv." Roman figures,
  // anything else a bullet of the nearest shape.
  static QTextListFormat::Style styleOfMarker(QString m) {
    m = m.trimmed();
    while (!m.isEmpty() && (m.endsWith(u'.') || m.endsWith(u')'))) m.chop(1);
    if (m.startsWith(u'(')) m.remove(0, 1);
    if (m.isEmpty()) return QTextListFormat::ListDisc;
    const auto all = [&](auto pred) { return std::all_of(m.begin(), m.end(), pred); };
    if (all([](QChar c) { return c.isDigit(); })) return QTextListFormat::ListDecimal;
    const QString romanLower = QStringLiteral("ivxlcdm");
    if (all([&](QChar c) { return romanLower.contains(c); }) && (m.size() > 1 || m == u"i"))
      return QTextListFormat::ListLowerRoman;
    if (all([&](QChar c) { return romanLower.toUpper().contains(c); }) && (m.size() > 1 || m == u"I"))
      return QTextListFormat::ListUpperRoman;
    if (m.size() <= 2 && all([](QChar c) { return c >= u'a' && c <= u'z'; }))
      return QTextListFormat::ListLowerAlpha;
    if (m.size() <= 2 && all([](QChar c) { return c >= u'A' && c <= u'Z'; }))
      return QTextListFormat::ListUpperAlpha;
    const QChar c = m.front();
    if (c == QChar(0x25E6) || c == u'o' || c == QChar(0x25CB)) return QTextListFormat::ListCircle;
    if (c == QChar(0x25AA) || c == QChar(0x25A0) || c == u'\u00A7') return QTextListFormat::ListSquare;
    return QTextListFormat::ListDisc;
  }

  // Makes the paragraph that just ended (the cursor's block) an item of its list: items of
  // one \ls and level share a list, items marked by their text alone share one until a
  // paragraph that is no item.
  void applyList(const ParaState& pa, const QString& marker) {
    if (!detail::isListItem(pa, marker)) {
      std::erase_if(lists_, [](const auto& entry) { return entry.first.first < 0; });
      return;
    }
    const std::pair<int, int> key{pa.listId != 0 ? pa.listId : -1, pa.listLevel};
    QPointer<QTextList>& list = lists_[key];
    if (list) {
      list->add(cursor_.block());
      return;
    }
    QTextListFormat format;
    format.setStyle(styleOfMarker(marker));
    format.setIndent(pa.listLevel + 1);
    list = cursor_.createList(format);
  }

  // A column asking for an automatic width or a share of the table keeps asking for it, so
  // that the table follows the window; any other takes the width its \cellx gives. The table
  // itself takes the width its row asks for.
  static void setWidths(QTextTableFormat& format, const RowCells& cells) {
    QList<QTextLength> widths;
    int left = 0;
    for (size_t i = 0; i < cells.cellx.size(); ++i) {
      const int right = cells.cellx[i];
      const AskedWidth asked = i < cells.widths.size() ? cells.widths[i] : AskedWidth{};
      if (asked.unit == AskedWidth::Auto || (asked.unit == AskedWidth::Fiftieths && asked.value <= 0))
        widths.append(QTextLength());
      else if (asked.unit == AskedWidth::Fiftieths)
        widths.append(QTextLength(QTextLength::PercentageLength, std::min(asked.value, 5000) / 50.0));
      else
        widths.append(QTextLength(QTextLength::FixedLength, std::max(right - left, 20) / 20.0));
      left = right;
    }
    format.setColumnWidthConstraints(widths);
    if (cells.row.unit == AskedWidth::Fiftieths && cells.row.value > 0)
      format.setWidth(QTextLength(QTextLength::PercentageLength, std::min(cells.row.value, 5000) / 50.0));
    else if (cells.row.unit == AskedWidth::Twips && cells.row.value > 0)
      format.setWidth(QTextLength(QTextLength::FixedLength, cells.row.value / 20.0));
  }

  QTextDocument& doc_;
  QTextCursor cursor_;
  const detail::Tables& tables_;
  bool undo_ = true;
  QTextCursor edit_;  // holds the edit open, whatever cursor_ moves to
  std::map<std::pair<int, int>, QPointer<QTextList>> lists_;
  QTextTable* table_ = nullptr;
};


// What the parser hands a sink, kept to be handed to a DocumentSink later, in parts. Formats
// repeat from run to run: each is kept once while it stays the same.
struct Recorded {
  enum class Kind : uint8_t {
    Begin, Text, ParagraphEnd, CellEnd, StartTable, AppendRow, AppendColumn, MoveToCell,
    TabIntoCell, MergeCells, EndTable, RowEnd, Attachment, DefaultTabStop, Finish
  };
  struct Op {
    Kind kind;
    int group = -1;  // into groups (-1: none)
    int para = -1;   // into paras
    int a = 0;       // a row, a column count, twips, an index into rows or attachments
    int b = 0;       // a column
    qsizetype text = 0;  // a run or a list marker in texts; the rows a merge takes in
    qsizetype length = 0;  // the run's length; the columns a merge takes in
  };
  // A run's format as the document took it then: with the fonts and colours known so far
  // (text may come before the tables, or between their entries).
  struct Chars {
    Group group;
    size_t fonts = 0;
    size_t colors = 0;
    int defaultFont = 0;
  };
  // Let go from the front as they are built: a document of many paragraphs holds tens of
  // megabytes of them, which would stand beside the built document until its last step.
  std::deque<Op> ops;
  std::vector<Chars> groups;
  std::vector<ParaState> paras;
  std::vector<RowCells> rows;
  std::vector<std::pair<Attachment, QSizeF>> attachments;
  QString texts;
};

bool sameChars(const Recorded::Chars& a, const Recorded::Chars& b) {
  return a.group.ch == b.group.ch && a.group.href == b.group.href && a.fonts == b.fonts && a.colors == b.colors &&
         a.defaultFont == b.defaultFont;
}

bool samePara(const ParaState& a, const ParaState& b) {
  return a.align == b.align && a.left == b.left && a.first == b.first && a.right == b.right &&
         a.before == b.before && a.after == b.after && a.lineSpacing == b.lineSpacing &&
         a.lineMultiple == b.lineMultiple && a.tabs == b.tabs && a.inTable == b.inTable &&
         a.listId == b.listId && a.listLevel == b.listLevel;
}

class RecordingSink : public detail::Sink {
 public:
  RecordingSink(Recorded& out, const detail::Tables& tables) : out_(out), tables_(tables) {}

  bool wantsFormats() const override { return true; }
  void begin() override { add({Recorded::Kind::Begin}); }

  void text(const QString& run, const Group& g) override {
    // A long run goes in as several, so that no piece of the building takes long; never
    // between the halves of a surrogate pair or of "\r\n".
    constexpr qsizetype kPiece = 1024;
    qsizetype from = 0;
    while (from < run.size()) {
      qsizetype end = std::min(run.size(), from + kPiece);
      while (end < run.size() && end > from + 1 &&
             (run[end].isLowSurrogate() || (run[end - 1] == u'\r' && run[end] == u'\n')))
        --end;
      Recorded::Op op{Recorded::Kind::Text};
      op.group = group(g);
      putText(op, QStringView(run).mid(from, end - from));
      add(op);
      from = end;
    }
  }

  void paragraphEnd(const ParaState& pa, const QString& listMarker, const Group& g) override {
    Recorded::Op op{Recorded::Kind::ParagraphEnd};
    op.para = para(pa);
    op.group = group(g);
    putText(op, listMarker);
    add(op);
  }

  void cellEnd(const ParaState& pa, const QString& listMarker, const Group& g) override {
    Recorded::Op op{Recorded::Kind::CellEnd};
    op.para = para(pa);
    op.group = group(g);
    putText(op, listMarker);
    add(op);
  }

  void startTable(int columns, const RowCells& cells) override {
    Recorded::Op op{Recorded::Kind::StartTable};
    op.a = columns;
    op.b = keepCells(cells);
    add(op);
  }
  void appendRow() override { add({Recorded::Kind::AppendRow}); }
  void appendColumn() override { add({Recorded::Kind::AppendColumn}); }
  void moveToCell(int row, int column) override { add({Recorded::Kind::MoveToCell, -1, -1, row, column}); }
  void tabIntoCell(int row, int column) override { add({Recorded::Kind::TabIntoCell, -1, -1, row, column}); }
  void mergeCells(int row, int column, int rows, int columns) override {
    add({Recorded::Kind::MergeCells, -1, -1, row, column, rows, columns});
  }
  void endTable() override { add({Recorded::Kind::EndTable}); }
  void rowEnd(const RowCells& cells) override { add({Recorded::Kind::RowEnd, -1, -1, keepCells(cells)}); }

  void attachment(const Attachment& a, QSizeF size, const Group& g) override {
    out_.attachments.emplace_back(a, size);
    Recorded::Op op{Recorded::Kind::Attachment};
    op.group = group(g);
    op.a = static_cast<int>(out_.attachments.size() - 1);
    add(op);
  }

  void defaultTabStop(int twips) override { add({Recorded::Kind::DefaultTabStop, -1, -1, twips}); }

  void finish(const ParaState& lastPara, const QString& listMarker, const Group* lastChars) override {
    Recorded::Op op{Recorded::Kind::Finish};
    op.para = para(lastPara);
    op.group = lastChars ? group(*lastChars) : -1;
    putText(op, listMarker);
    add(op);
    out_.ops.shrink_to_fit();
  }

 private:
  void add(const Recorded::Op& op) { out_.ops.push_back(op); }

  void putText(Recorded::Op& op, QStringView text) {
    op.text = out_.texts.size();
    op.length = text.size();
    out_.texts.append(text);
  }

  int group(const Group& g) {
    // Only what a document's formats are made of.
    Recorded::Chars kept;
    kept.group.ch = g.ch;
    kept.group.href = g.href;
    kept.fonts = tables_.fonts.size();
    kept.colors = tables_.colors.size();
    kept.defaultFont = tables_.defaultFont;
    if (out_.groups.empty() || !sameChars(out_.groups.back(), kept)) out_.groups.push_back(std::move(kept));
    return static_cast<int>(out_.groups.size() - 1);
  }

  int para(const ParaState& pa) {
    if (out_.paras.empty() || !samePara(out_.paras.back(), pa)) out_.paras.push_back(pa);
    return static_cast<int>(out_.paras.size() - 1);
  }

  int keepCells(const RowCells& cells) {
    // The rows of a table mostly repeat the same cells: kept once.
    if (out_.rows.empty() || !(out_.rows.back() == cells)) out_.rows.push_back(cells);
    return static_cast<int>(out_.rows.size() - 1);
  }

  Recorded& out_;
  const detail::Tables& tables_;
};

}  // namespace

struct SteppedRead::Parts {
  Recorded recorded;
  detail::Tables tables;
  detail::Tables known;  // the part of the tables known when the piece being built was read
  ReadResult result;
  bool rightToLeft = false;
  bool begun = false;  // the first step has run
  QTextDocument* doc = nullptr;
  bool undo = true;
  std::unique_ptr<DocumentSink> sink;
};

SteppedRead::SteppedRead() : parts_(std::make_unique<Parts>()) {}
SteppedRead::~SteppedRead() = default;

std::shared_ptr<SteppedRead> SteppedRead::parse(const QByteArray& rtf, const AttachmentLoader& loader) {
  std::shared_ptr<SteppedRead> read(new SteppedRead());
  detail::Parser parser(rtf, loader);
  RecordingSink sink(read->parts_->recorded, parser.tables());
  read->parts_->result = parser.run(sink);
  read->parts_->tables = parser.tables();
  // Every letter it builds is among the recorded texts (attachments and tables add none).
  read->parts_->rightToLeft = pravella::holdsRightToLeft(read->parts_->recorded.texts);
  return read;
}

ReadResult SteppedRead::result() const { return parts_->result; }

bool SteppedRead::holdsRightToLeft() const { return parts_->rightToLeft; }

bool SteppedRead::buildInto(QTextDocument& doc, int ms) {
  Parts& p = *parts_;
  if (!p.sink) {
    p.doc = &doc;
    p.undo = doc.isUndoRedoEnabled();
    p.sink = std::make_unique<DocumentSink>(doc, p.known);
    // No RTF at all: the document is left empty, as read() leaves it.
    if (!p.result.ok) doc.clear();
  }
  const Recorded& r = p.recorded;
  const auto groupAt = [&r, &p](int i) -> const Group& {
    static const Group none;
    if (i < 0) return none;
    const Recorded::Chars& chars = r.groups[static_cast<size_t>(i)];
    detail::Tables& known = p.known;
    if (known.fonts.size() != chars.fonts || known.colors.size() != chars.colors ||
        known.defaultFont != chars.defaultFont) {
      known.fonts.assign(p.tables.fonts.begin(), p.tables.fonts.begin() + static_cast<std::ptrdiff_t>(chars.fonts));
      known.fontNumbers.assign(p.tables.fontNumbers.begin(),
                               p.tables.fontNumbers.begin() + static_cast<std::ptrdiff_t>(chars.fonts));
      known.colors.assign(p.tables.colors.begin(), p.tables.colors.begin() + static_cast<std::ptrdiff_t>(chars.colors));
      known.defaultFont = chars.defaultFont;
    }
    return chars.group;
  };
  const auto textOf = [&r](const Recorded::Op& op) { return r.texts.mid(op.text, op.length); };
  QElapsedTimer clock;
  clock.start();
  DocumentSink& sink = *p.sink;
  // Each step one change of the document (begin() opens the first step's, after the document
  // is emptied).
  if (p.begun) sink.beginEdit();
  p.begun = true;
  while (!p.recorded.ops.empty()) {
    const Recorded::Op op = p.recorded.ops.front();
    p.recorded.ops.pop_front();
    switch (op.kind) {
      case Recorded::Kind::Begin: sink.begin(); break;
      case Recorded::Kind::Text: sink.text(textOf(op), groupAt(op.group)); break;
      case Recorded::Kind::ParagraphEnd:
        sink.paragraphEnd(r.paras[static_cast<size_t>(op.para)], textOf(op), groupAt(op.group));
        break;
      case Recorded::Kind::CellEnd:
        sink.cellEnd(r.paras[static_cast<size_t>(op.para)], textOf(op), groupAt(op.group));
        break;
      case Recorded::Kind::StartTable: sink.startTable(op.a, r.rows[static_cast<size_t>(op.b)]); break;
      case Recorded::Kind::AppendRow: sink.appendRow(); break;
      case Recorded::Kind::AppendColumn: sink.appendColumn(); break;
      case Recorded::Kind::MoveToCell: sink.moveToCell(op.a, op.b); break;
      case Recorded::Kind::TabIntoCell: sink.tabIntoCell(op.a, op.b); break;
      case Recorded::Kind::MergeCells:
        sink.mergeCells(op.a, op.b, static_cast<int>(op.text), static_cast<int>(op.length));
        break;
      case Recorded::Kind::EndTable: sink.endTable(); break;
      case Recorded::Kind::RowEnd: sink.rowEnd(r.rows[static_cast<size_t>(op.a)]); break;
      case Recorded::Kind::Attachment: {
        const auto& [attachment, size] = r.attachments[static_cast<size_t>(op.a)];
        sink.attachment(attachment, size, groupAt(op.group));
        break;
      }
      case Recorded::Kind::DefaultTabStop: sink.defaultTabStop(op.a); break;
      case Recorded::Kind::Finish:
        sink.finish(r.paras[static_cast<size_t>(op.para)], textOf(op), op.group >= 0 ? &groupAt(op.group) : nullptr);
        break;
    }
    if (clock.elapsed() >= ms) break;
  }
  sink.endEdit();
  return p.recorded.ops.empty();
}

void SteppedRead::abandon(QTextDocument& doc) {
  if (parts_->sink && parts_->doc == &doc && !parts_->recorded.ops.empty())
    doc.setUndoRedoEnabled(parts_->undo);
}

namespace {
}  // namespace

ReadResult read(const QByteArray& rtf, QTextDocument& doc, const AttachmentLoader& loader) {
  detail::Parser parser(rtf, loader);
  DocumentSink sink(doc, parser.tables());
  return parser.run(sink);
}

}  // namespace pravella::rtf
