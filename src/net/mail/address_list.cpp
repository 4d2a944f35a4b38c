/*
 * Reads and writes the remembered addressees as a string array in the preferences folder, creating
 * that folder before each write.
 */
#include "net/mail/address_list.h"

#include <QDir>

#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/settings_files.h"

namespace pravella::mail {

QString addressListPath() { return paths::preferences() + QStringLiteral("/mailAddressList.dat"); }

QStringList readAddressList() {
  return settings_files::readStringArray(addressListPath()).value_or(QStringList());
}

// Only the first earlier copy goes: [a, b, a] with a gives [b, a, a].
QStringList withAddress(QStringList list, const QString& text) {
  list.removeOne(text);
  list.append(text);
  return list;
}

WriteResult writeAddressList(const QStringList& list) {
  QDir().mkpath(paths::preferences());
  return plist::writeStringArray(addressListPath(), list);
}

}  // namespace pravella::mail
