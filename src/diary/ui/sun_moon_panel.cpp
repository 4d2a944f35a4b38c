#include "diary/ui/sun_moon_panel.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/font_aliases.h"
#include "platform/ui/elided_label.h"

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

  // Two lines, so that the calendar column stays short enough for small screens: the day and
  // the place, then the sun's and the moon's rise and set and the moon's two ages.
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(4, 0, 4, 0);
  lines->setSpacing(1);
  auto* place = new QHBoxLayout;
  place->setSpacing(4);
  place->addWidget(date_);
  place->addStretch(1);
  place->addWidget(caption(tr("Lat"), tr("Latitude"), this));
  place->addWidget(latitude_);
  place->addSpacing(6);
  place->addWidget(caption(tr("Lon"), tr("Longitude"), this));
  place->addWidget(longitude_);
  place->addSpacing(6);
  place->addWidget(caption(tr("TZ"), tr("Time zone"), this));
  place->addWidget(timezone_);
  lines->addLayout(place);

  auto* events = new QHBoxLayout;
  events->setSpacing(4);
  events->addWidget(caption(tr("Sun"), tr("Sunrise and sunset"), this));
  events->addWidget(sunrise_);
  events->addWidget(sunset_);
  events->addStretch(1);
  events->addWidget(caption(tr("Moon"), tr("Moonrise and moonset"), this));
  events->addWidget(moonrise_);
  events->addWidget(moonset_);
  events->addStretch(1);
  events->addWidget(caption(tr("Age"), tr("The moon's age in days by two methods"), this));
  events->addWidget(moonage1_);
  events->addWidget(moonage2_);
  lines->addLayout(events);
}

}  // namespace pravella
