#include "tools/text/ui/unsaved_table.h"

namespace {

QString keyOf(const QString& folder, const QString& name) { return folder + QLatin1Char('\n') + name; }

}  // namespace

UnsavedTable::UnsavedTable(std::function<Open()> open, std::function<bool(pravella::SaveMoment)> save,
                           std::function<bool()> keepRecovered, QObject* parent)
    : QObject(parent),
      open_(std::move(open)),
      keepRecovered_(std::move(keepRecovered)),
      copy_(
          [this]() -> std::optional<pravella::WorkCopy::Taken> {
            const Open open = open_();
            if (!open.edited || !open.table) return std::nullopt;
            // A recovered table is kept by its own copy, at the pause as at the end (keepNow).
            if (open.recovered) {
              keepRecovered_();
              return std::nullopt;
            }
            const QString key = keyOf(open.folder, open.name);
            if (copy_.holds(key) && copied_ == *open.table) return std::nullopt;
            // Written from a copy of the table: its cells are shared until the drawer changes them.
            const pravella::sheet::SheetTable table = *open.table;
            const QString name = open.name;
            return pravella::WorkCopy::Taken{
                key,
                open.folder,
                QStringLiteral("tbld"),
                QStringLiteral("the table \"%1\" of %2").arg(open.name, open.folder),
                [table, name](const QString& path) { return table.save(path, name); },
                [this, table] { copied_ = table; }};
          },
          this) {
  work_ = std::make_unique<pravella::UnsavedWork>(pravella::UnsavedWork::View{
      QStringLiteral("the table drawer"), [this] { return open_().edited; }, std::move(save),
      [this] { return keepNow(pravella::WorkCopy::Write::Answering); }});
}

// Whatever it holds stays for the next start.
UnsavedTable::~UnsavedTable() = default;

void UnsavedTable::changed() { copy_.changed(open_().edited); }

void UnsavedTable::typed() { copy_.typed(); }

bool UnsavedTable::keepNow(pravella::WorkCopy::Write how) {
  const Open open = open_();
  if (open.edited && open.table && open.recovered) return keepRecovered_();
  return copy_.keepNow(how);
}
