#include "diary/ui/sun_moon_panel.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <initializer_list>

#include "platform/font_aliases.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/flow_layout.h"

namespace pravella {
namespace {

// The fields' columns line up from day to day: a family that is fixed-pitch by itself, which
// the installed fonts always hold (the desktop's "monospace" may name a face that is not).
QFont fieldFont() {
  QFont font(fonts::familyFor(QStringLiteral("Monaco")));
  font.setStyleHint(QFont::Monospace);
  return font;
}

// A field asks for room for its widest value ("+140.10", "2009/03/20" for the date) in its font
// as it is at the time, so that a change of font is measured again; where the window system
// gives the window less width than it asks for, a field is cut with an ellipsis at its end,
// never laid over its neighbour.
QLabel* field(const QString& name, const QString& widest, const QString& tip, QWidget* parent) {
  auto* f = new ElidedLabel(parent);
  f->setObjectName(name);
  f->setFont(fieldFont());
  f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  f->setTextInteractionFlags(Qt::TextSelectableByMouse);
  f->askForWholeText(widest);
  f->setToolTip(tip);
  return f;
}

QLabel* caption(const QString& text, const QString& tip, QWidget* parent) {
  auto* c = new ElidedLabel(parent);
  c->setText(text);
  c->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  c->askForWholeText();
  c->setToolTip(tip);
  return c;
}

// A caption with its values, kept together on one line of the panel.
QWidget* group(QLabel* caption, std::initializer_list<QLabel*> values, QWidget* parent) {
  auto* g = new QWidget(parent);
  auto* row = new QHBoxLayout(g);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  if (caption) {
    caption->setParent(g);
    row->addWidget(caption);
  }
  for (QLabel* value : values) {
    value->setParent(g);
    row->addWidget(value);
  }
  return g;
}

}  // namespace

SunMoonPanel::SunMoonPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("sunMoonPanel"));
  // The widest values: "%+7.2f" of a longitude, "%2d:%02d" of a time, "%5.2f" of an age.
  const QString kPlace = QStringLiteral("+000.00"), kTime = QStringLiteral("00:00"),
                kAge = QStringLiteral("00.00");

  date_ = field(QStringLiteral("sunMoonDate"), QStringLiteral("0000/00/00"), tr("The day the times are for"),
                this);
  latitude_ =
      field(QStringLiteral("sunMoonLatitude"), kPlace, tr("Latitude in degrees, north positive"), this);
  longitude_ =
      field(QStringLiteral("sunMoonLongitude"), kPlace, tr("Longitude in degrees, east positive"), this);
  timezone_ =
      field(QStringLiteral("sunMoonTimeZone"), kPlace, tr("Time zone in hours east of Greenwich"), this);
  sunrise_ = field(QStringLiteral("sunMoonSunrise"), kTime, tr("Sunrise, local time of the place"), this);
  sunset_ = field(QStringLiteral("sunMoonSunset"), kTime, tr("Sunset, local time of the place"), this);
  moonrise_ = field(QStringLiteral("sunMoonMoonrise"), kTime, tr("Moonrise, local time of the place"), this);
  moonset_ = field(QStringLiteral("sunMoonMoonset"), kTime, tr("Moonset, local time of the place"), this);
  moonage1_ = field(QStringLiteral("sunMoonMoonAge1"), kAge,
                    tr("Moon age in days from the mean lunation, at noon Japan time"), this);
  moonage2_ = field(QStringLiteral("sunMoonMoonAge2"), kAge,
                    tr("Moon age in days from the sun's and moon's longitudes, at noon Japan time"), this);

  // Two lines where the column has room: the day and the place, then the sun's and the moon's
  // rise and set and the moon's two ages. Where it has less, each line wraps between its
  // groups (a caption stays with its values), so that every field stays whole: the panel is
  // as narrow as its widest group in the fields' font.
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(4, 0, 4, 0);
  lines->setSpacing(1);
  auto* place = new FlowLayout(nullptr, 10);
  place->addWidget(group(nullptr, {date_}, this));
  place->addWidget(group(caption(tr("Lat"), tr("Latitude"), this), {latitude_}, this));
  place->addWidget(group(caption(tr("Lon"), tr("Longitude"), this), {longitude_}, this));
  place->addWidget(group(caption(tr("TZ"), tr("Time zone"), this), {timezone_}, this));
  lines->addLayout(place);

  auto* events = new FlowLayout(nullptr, 10);
  events->addWidget(group(caption(tr("Sun"), tr("Sunrise and sunset"), this), {sunrise_, sunset_}, this));
  events->addWidget(
      group(caption(tr("Moon"), tr("Moonrise and moonset"), this), {moonrise_, moonset_}, this));
  events->addWidget(group(caption(tr("Age"), tr("The moon's age in days by two methods"), this),
                          {moonage1_, moonage2_}, this));
  lines->addLayout(events);
}

QSize SunMoonPanel::minimumSizeHint() const {
  return {QFrame::minimumSizeHint().width(), heightForWidth(sizeHint().width())};
}

}  // namespace pravella
