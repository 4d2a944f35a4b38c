#pragma once
// Line edits whose text is work the user can lose: the mail's addressees and subject, the
// addresses, options and folders typed into the internet sheet. Together they are one view on
// the list of unsaved work (editors/unsaved_work.h), a text of "Label: text" lines that is kept
// against a kill as a text view's edits are, put aside at every end and offered at the next
// start, named as the fields are. What a field's own action took (the mail sent, the fetch
// started) is no longer unsaved work. GUI thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <initializer_list>
#include <memory>
#include <vector>

class QLineEdit;

namespace pravella {

class UnsavedText;

class UnsavedFields : public QObject {
 public:
  // `name` as the list and the offer name them ("the mail's addressees and subject"); a save of
  // the offered copy makes the document `dayDocument` of the day it was kept.
  UnsavedFields(const QString& name, const QString& dayDocument, QObject* parent = nullptr);
  ~UnsavedFields() override;

  void add(const QString& label, QLineEdit* field);
  // `text` in `field` was taken by its action; it is unsaved again once it changes.
  void used(QLineEdit* field, const QString& text);
  // What the fields hold now was taken by their action.
  void usedNow(std::initializer_list<QLineEdit*> fields);

  // Some field holds text that no action took.
  bool edited() const;
  // The text kept: each field's "Label: text" line.
  const QTextDocument& text() const { return text_; }

 private:
  struct Field {
    QString label;
    QPointer<QLineEdit> edit;
    QString used;
  };
  void changed();

  QTextDocument text_;
  std::vector<Field> fields_;
  bool wasEdited_ = false;
  std::unique_ptr<UnsavedText> unsaved_;
};

}  // namespace pravella
