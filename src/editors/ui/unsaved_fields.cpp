#include "editors/ui/unsaved_fields.h"

#include <QLineEdit>

#include "editors/unsaved_work.h"

namespace pravella {

UnsavedFields::UnsavedFields(const QString& name, const QString& dayDocument, QObject* parent)
    : QObject(parent) {
  unsaved_ = std::make_unique<UnsavedText>(
      &text_, UnsavedWork::View{name, [this] { return edited(); }, {}, {}}, dayDocument);
}

UnsavedFields::~UnsavedFields() = default;

void UnsavedFields::add(const QString& label, QLineEdit* field) {
  fields_.push_back({label, field, field->text()});
  connect(field, &QLineEdit::textChanged, this, [this] { changed(); });
}

void UnsavedFields::used(QLineEdit* field, const QString& text) {
  for (Field& f : fields_)
    if (f.edit == field) f.used = text;
  changed();
}

void UnsavedFields::usedNow(std::initializer_list<QLineEdit*> fields) {
  for (QLineEdit* field : fields)
    if (field) used(field, field->text());
}

bool UnsavedFields::edited() const {
  for (const Field& f : fields_)
    if (f.edit && !f.edit->text().isEmpty() && f.edit->text() != f.used) return true;
  return false;
}

void UnsavedFields::changed() {
  QStringList lines;
  for (const Field& f : fields_)
    if (f.edit && !f.edit->text().isEmpty()) lines << f.label + QStringLiteral(": ") + f.edit->text();
  const QString text = lines.join(QLatin1Char('\n'));
  if (text != text_.toPlainText()) text_.setPlainText(text);
  const bool edited = this->edited();
  // Taken whole by the actions: the copy that kept it goes.
  if (wasEdited_ && !edited) unsaved_->saved();
  wasEdited_ = edited;
}

}  // namespace pravella
