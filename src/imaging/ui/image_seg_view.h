#pragma once
// The segmentation view: one slice of a medical volume file, zoomed and panned, on which a
// click sets the seed (and, with segmentation off, thresholds five steps either side of the
// value under it). With segmentation on the connected region between the thresholds, on the
// slice or through the volume, is drawn in red (or by its outline) and its pixel count and
// volume in millilitres go into the result text. Thresholds can be stepped until the region
// jumps; the image can be edited by the region, restored slice by slice and saved as a copy.
// It opens the file posted with "setImageFilePath".

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

namespace pravella {
class UnsavedWork;
}

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTextEdit;

// The controls of the view, made by the drawer.
struct ImageSegControls {
  QCheckBox *colorSwitch = nullptr, *volumeSwitch = nullptr, *segmentationSwitch = nullptr,
            *boundarySwitch = nullptr;
  QSlider *maxSlider = nullptr, *minSlider = nullptr, *maxTHSlider = nullptr, *minTHSlider = nullptr;
  QLineEdit *maxTHValueTField = nullptr, *minTHValueTField = nullptr, *maxValueTField = nullptr,
            *minValueTField = nullptr;
  QLineEdit* sliceNumber = nullptr;
  QSlider* sliceSlider = nullptr;
  QTextEdit* textView = nullptr;
  QSlider* magSlider = nullptr;
  QLineEdit* magNumber = nullptr;
  QSpinBox *minTHSteper = nullptr, *maxTHSteper = nullptr;
  QLineEdit* detectValueField = nullptr;
  QSlider* detectValueSlider = nullptr;
  QLineEdit *sizeXField = nullptr, *sizeYField = nullptr, *sizeZField = nullptr;
  QPushButton *prevSlice = nullptr, *nextSlice = nullptr, *keepArea = nullptr, *deleteArea = nullptr,
              *areaInvers = nullptr, *smooth = nullptr, *restoreArea = nullptr, *save = nullptr;
};

class ImageSegView : public QWidget {
 public:
  explicit ImageSegView(QWidget* mainWindow, QWidget* parent = nullptr);
  ~ImageSegView() override;
  // Connects the controls and puts them into their empty state.
  void setControls(const ImageSegControls& controls);
  const ImageSegControls& controls() const { return c_; }

  // Reads the volume aside; it is shown once read, unless another open came meanwhile. A file
  // that does not read empties the view, saying why when its header is refused.
  void setImageFilePath(const QString& path);
  // An open's volume is being read aside, not shown yet.
  bool reading() const;
  // What the view says over its image: the read going on, or why a file was refused.
  const QString& note() const { return note_; }
  bool restoring() const { return restores_ > 0; }
  // A save's copy is being written aside: the volume takes no edit until it is written, and a
  // volume opened meanwhile is shown once it is.
  bool saving() const { return saving_ != nullptr; }
  // Called on the worker before each volume is read: tests hold the read there.
  static void setReadHookForTests(std::function<void()> hook);
  // Called on the worker before each save's copy is written: tests hold the write there.
  static void setSaveHookForTests(std::function<void()> hook);
  void resetImageStatus();
  bool showImage();
  void segmentationAction();
  void sliceSliderAction();
  void minTHSteperAction();
  void maxTHSteperAction();
  bool gotoMaxUp(double u);
  bool gotoMaxDown(double u);
  bool gotoMinUp(double l);
  bool gotoMinDown(double l);
  void keepAreaAction();
  void deleteAreaAction();
  void areaInversAction();
  void smoothAction();
  void restoreAreaAction();
  void saveAction();
  void didEndSaveImageSheet(int returnCode, const QString& path);
  void volumeSegAction();

  const QString& nowOpendImageFile() const { return nowOpendImageFile_; }
  const QImage& shownImage() const { return image_; }
  QFileDialog* saveSheet() const;
  QPointF panOffset() const { return xPoint_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double mag() const;
  QPointF sourceOrigin() const;
  void setThresholdsFrom(std::int16_t lower, std::int16_t upper);
  bool step(int which, double value);
  void setNULLImage();
  void setNote(const QString& note);
  void showNothing(const QString& path, const QString& why);
  void showVolume(const QString& path, int w, int h, int s, int offset, float maximum, float minimum);
  QImage makeDataImage(int slice, int lower, double factor) const;
  // False, saying why, while a save's copy is being written from the volume.
  bool editable();
  struct Saving;
  void savingDone(const std::shared_ptr<Saving>& job);

  QWidget* mainWindow_ = nullptr;
  ImageSegControls c_;
  QString nowOpendImageFile_;
  QImage image_;
  QPointF xPoint_;  // pan offset in image pixels
  QPointF yPoint_;  // last mouse position while dragging
  bool dragging_ = false;
  QPointer<QFileDialog> saveSheet_;
  QString note_;
  // Opens so far; a read whose number is no longer the last is overtaken. Shared with the
  // reads going on aside, which may outlive the view.
  std::shared_ptr<std::atomic<quint64>> reads_ = std::make_shared<std::atomic<quint64>>(0);
  quint64 shown_ = 0;
  int restores_ = 0;  // slices being read back aside
  // The volume's pixels are held in memory in the other byte order from its file.
  bool swapped_ = false;
  std::shared_ptr<Saving> saving_;
  // On the list of unsaved work while a copy is written: the end waits for it.
  std::unique_ptr<pravella::UnsavedWork> savingWork_;
  // A volume read while a copy was being written, shown once it is.
  std::function<void()> showAfterSaving_;
};
