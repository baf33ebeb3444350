#include "platform/desktop/qt_controls.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/windows/window_system.h"

namespace platform {
namespace {

// The dynamic property by which a control's widget names its window.
constexpr const char* kControlProperty = "dockControl";

QString ToQString(const std::string& s) { return QString::fromUtf8(s.c_str(), static_cast<int>(s.size())); }

QColor ToQColor(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Faces this desktop lacks ("MS Sans Serif", "Tahoma") become its sans-serif face at the
// same pixel height.
QFont ToQFont(const ControlFont& f) {
  QFont font;
  const QString name = ToQString(f.Name);
  font.setFamily(!name.isEmpty() && QFontDatabase::hasFamily(name)
                     ? name
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  // In 64 bits: a stored font may be of any height.
  std::int64_t pixels = f.Height < 0 ? -std::int64_t{f.Height} : f.Height;
  if (f.Height > 0) {
    // A positive height is the whole line: scale the character height down to fit it.
    font.setPixelSize(std::max(1, f.Height));
    const int line = QFontMetrics(font).height();
    if (line > 0) pixels = pixels * pixels / line;
  }
  font.setPixelSize(std::max(1, Saturated(pixels)));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  return font;
}

// Where the widget goes. Qt keeps sizes below QWIDGETSIZE_MAX and adds in int: a control
// that a stored form put beyond what Qt can place has its edges moved in to half that
// reach, which keeps its visible part where it belongs in any parent Qt can show.
QRect WidgetGeometry(const TRect& b) {
  constexpr int kReach = QWIDGETSIZE_MAX / 2;
  const int left = std::clamp(b.Left, -kReach, kReach);
  const int top = std::clamp(b.Top, -kReach, kReach);
  const int right = std::max(left, std::clamp(b.Right, -kReach, kReach));
  const int bottom = std::max(top, std::clamp(b.Bottom, -kReach, kReach));
  return {left, top, right - left, bottom - top};
}

void Post(HWND control, UINT msg, WPARAM wp = 0) {
  if (WindowSystem::Exists()) PostMessage(control, msg, wp, 0);
}

// The edge of panels and bevels: one pixel of shadow and one of light.
void DrawEdge(QPainter& p, const QRect& r, ControlEdge edge) {
  if (edge == ControlEdge::None || r.width() < 1 || r.height() < 1) return;
  const QColor light(255, 255, 255);
  const QColor dark(160, 160, 160);
  const bool raised = edge == ControlEdge::Raised;
  p.setPen(raised ? light : dark);
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(raised ? dark : light);
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// Panels and bevels paint themselves from the whole state they were last given.
class StateWidget : public QWidget {
 public:
  using QWidget::QWidget;
  ControlState State;
};

class PanelWidget : public StateWidget {
 public:
  using StateWidget::StateWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (State.Background) p.fillRect(rect(), ToQColor(*State.Background));
    DrawEdge(p, rect(), State.Edge);
    if (!State.Text.empty()) {
      p.setFont(font());
      p.setPen(ToQColor(State.Font.Rgb));
      p.drawText(rect(), Qt::AlignCenter, ToQString(State.Text));
    }
  }
};

class ImageWidget : public QWidget {
 public:
  using QWidget::QWidget;
  QImage Picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (Picture.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, Picture);
  }
};

class BevelWidget : public StateWidget {
 public:
  using StateWidget::StateWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor shadow(160, 160, 160);
    const QColor light(255, 255, 255);
    const bool raised = State.Edge == ControlEdge::Raised;
    const QColor first = raised ? light : shadow;
    const QColor second = raised ? shadow : light;
    const int w = width();
    const int h = height();
    // A line is two pixels: shadow then light (lowered), or the other way round.
    auto hline = [&](int y) {
      p.setPen(first);
      p.drawLine(0, y, w - 1, y);
      p.setPen(second);
      p.drawLine(0, y + 1, w - 1, y + 1);
    };
    auto vline = [&](int x) {
      p.setPen(first);
      p.drawLine(x, 0, x, h - 1);
      p.setPen(second);
      p.drawLine(x + 1, 0, x + 1, h - 1);
    };
    switch (State.Shape) {
      case BevelShape::TopLine: hline(0); break;
      case BevelShape::BottomLine: hline(h - 2); break;
      case BevelShape::LeftLine: vline(0); break;
      case BevelShape::RightLine: vline(w - 2); break;
      case BevelShape::Box: DrawEdge(p, rect(), raised ? ControlEdge::Raised : ControlEdge::Lowered); break;
      case BevelShape::Frame:
        DrawEdge(p, rect().adjusted(0, 0, -1, -1), raised ? ControlEdge::Raised : ControlEdge::Lowered);
        DrawEdge(p, rect().adjusted(1, 1, 0, 0), raised ? ControlEdge::Lowered : ControlEdge::Raised);
        break;
      case BevelShape::Spacer: break;
    }
  }
};

// Rows of a fixed height in list boxes and drop-down lists.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int Height = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (Height > 0) size.setHeight(Height);
    return size;
  }
};

// A list box whose selection only the user and the program make: Qt's own habit of making
// the first row current when the list gets the keyboard focus is undone.
class ListWidget : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void focusInEvent(QFocusEvent* e) override {
    const QModelIndex before = currentIndex();
    {
      const QSignalBlocker blocker(this);
      QListWidget::focusInEvent(e);
      if (currentIndex() != before) selectionModel()->setCurrentIndex(before, QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
  }
};

// The user's selections of a list box: a change of the selection (a click, a key), and a
// click on the item that is selected already, which changes nothing and so is told apart
// by the row that was selected when the button went down.
class SelectionWatcher : public QObject {
 public:
  SelectionWatcher(QListWidget* list, HWND control) : QObject(list), list_(list), control_(control) {
    list->viewport()->installEventFilter(this);
    QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] {
      const int row = SelectedRow();
      if (row >= 0) Post(control_, CN_USERSELECT, static_cast<WPARAM>(row));
    });
    QObject::connect(list, &QListWidget::clicked, this, [this](const QModelIndex& index) {
      if (index.isValid() && index.row() == rowAtPress_) Post(control_, CN_USERSELECT, static_cast<WPARAM>(index.row()));
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) rowAtPress_ = SelectedRow();
    return false;
  }

 private:
  int SelectedRow() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
  }

  QListWidget* list_;
  HWND control_;
  int rowAtPress_ = -1;
};

bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::ListBox:
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::Button: return true;
    default: return false;
  }
}

bool PaintedOnParent(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::Image:
    case ControlKind::Bevel:
    case ControlKind::SpeedButton: return true;
    default: return false;
  }
}

QWidget* MakeWidget(ControlKind kind, HWND control, QWidget* parent) {
  switch (kind) {
    case ControlKind::Panel: return new PanelWidget(parent);
    case ControlKind::Label: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setContentsMargins(0, 0, 0, 0);
      label->setMargin(0);
      label->setIndent(0);
      return label;
    }
    case ControlKind::ScrollBox: {
      auto* area = new QScrollArea(parent);
      area->setWidgetResizable(false);
      area->setWidget(new QWidget);
      area->widget()->setFocusPolicy(Qt::NoFocus);
      area->viewport()->setAutoFillBackground(true);
      area->widget()->setAutoFillBackground(true);
      return area;
    }
    case ControlKind::Image: return new ImageWidget(parent);
    case ControlKind::ListBox: {
      auto* list = new ListWidget(parent);
      list->setItemDelegate(new RowDelegate(list));
      list->setUniformItemSizes(true);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      list->setTextElideMode(Qt::ElideNone);  // a long item is cut at the edge
      new SelectionWatcher(list, control);
      return list;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(parent);
      // textEdited, not textChanged: only the user's editing.
      QObject::connect(edit, &QLineEdit::textEdited, edit, [control](const QString&) { Post(control, CN_USEREDIT); });
      return edit;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      combo->view()->setItemDelegate(new RowDelegate(combo->view()));
      // activated, not currentIndexChanged: only the user's choice.
      QObject::connect(combo, &QComboBox::activated, combo,
                       [control](int index) { Post(control, CN_USERSELECT, static_cast<WPARAM>(index)); });
      return combo;
    }
    case ControlKind::Bevel: return new BevelWidget(parent);
    case ControlKind::Button: {
      auto* button = new QPushButton(parent);
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, button, [control] { Post(control, CN_USERCLICK); });
      return button;
    }
    case ControlKind::SpeedButton: {
      auto* button = new QToolButton(parent);
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
      QObject::connect(button, &QToolButton::clicked, button, [control] { Post(control, CN_USERCLICK); });
      return button;
    }
  }
  return new QWidget(parent);
}

void ApplyPalette(QWidget* w, ControlKind kind, const ControlState& s) {
  QPalette pal = w->palette();
  const QColor text = ToQColor(s.Font.Rgb);
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::Text, text);
  pal.setColor(QPalette::ButtonText, text);
  if (s.Background) {
    const QColor back = ToQColor(*s.Background);
    pal.setColor(QPalette::Window, back);
    if (kind == ControlKind::Edit || kind == ControlKind::ListBox || kind == ControlKind::ComboBox)
      pal.setColor(QPalette::Base, back);
    if (kind == ControlKind::SpeedButton) pal.setColor(QPalette::Button, back);
  }
  w->setPalette(pal);
  if (kind == ControlKind::Label) w->setAutoFillBackground(s.Background.has_value());
  if (kind == ControlKind::ScrollBox) {
    auto* area = static_cast<QScrollArea*>(w);
    area->viewport()->setPalette(pal);
    area->widget()->setPalette(pal);
  }
}

// The text of labels, edit boxes and buttons; panels paint theirs from their state.
void ApplyText(QWidget* w, ControlKind kind, const QString& text) {
  switch (kind) {
    case ControlKind::Label: static_cast<QLabel*>(w)->setText(text); break;
    case ControlKind::Edit: static_cast<QLineEdit*>(w)->setText(text); break;
    case ControlKind::Button:
    case ControlKind::SpeedButton: static_cast<QAbstractButton*>(w)->setText(text); break;
    default: break;
  }
}

void Select(QListWidget* list, int index) {
  if (index < 0) {
    list->clearSelection();
    list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else {
    list->setCurrentRow(index);
  }
  list->viewport()->update();
}

void Select(QComboBox* combo, int index) { combo->setCurrentIndex(index); }

// The rows of a list box or a combo box (`view` shows them): their height, the items when
// they changed, and the selection again after new items.
template <class Box>
void ApplyItems(Box* box, QAbstractItemView* view, const ControlState& s, const ControlState& last, bool first) {
  if (first || s.ItemHeight != last.ItemHeight) {
    static_cast<RowDelegate*>(view->itemDelegate())->Height = s.ItemHeight;
    view->doItemsLayout();
  }
  const bool itemsChanged = first || s.Items != last.Items;
  if (itemsChanged) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(s.Items.size()));
    for (const std::string& item : s.Items) items.append(ToQString(item));
    box->clear();
    box->addItems(items);
  }
  if (itemsChanged || s.ItemIndex != last.ItemIndex) Select(box, s.ItemIndex);
}

}  // namespace

QtControls::QtControls(std::function<QWidget*(HWND)> hostWidget) : hostWidget_(std::move(hostWidget)) {}

QtControls::~QtControls() {
  for (auto& [wnd, entry] : entries_) delete entry.Widget.data();
}

QWidget* QtControls::ChildArea(HWND parent) const {
  const auto it = entries_.find(parent);
  if (it == entries_.end()) return hostWidget_ ? hostWidget_(parent) : nullptr;
  QWidget* w = it->second.Widget;
  if (w && it->second.Kind == ControlKind::ScrollBox) return static_cast<QScrollArea*>(w)->widget();
  return w;
}

void QtControls::Create(HWND control, HWND parent, ControlKind kind) {
  QWidget* area = ChildArea(parent);
  Entry entry;
  entry.Kind = kind;
  entry.Parent = parent;
  if (area) {
    QWidget* w = MakeWidget(kind, control, area);
    w->setProperty(kControlProperty, QVariant::fromValue<qulonglong>(control));
    w->hide();  // until the first Apply
    w->setFocusPolicy(TakesFocus(kind) ? Qt::StrongFocus : Qt::NoFocus);
    // Labels, images, lines and speed buttons are painted on their parent: a box or list
    // that overlaps one covers it, whichever came first.
    if (PaintedOnParent(kind)) w->lower();
    entry.Widget = w;
  }
  entries_[control] = std::move(entry);
}

void QtControls::Destroy(HWND control, bool deleteWidget) {
  const auto it = entries_.find(control);
  if (it == entries_.end()) return;
  QPointer<QWidget> w = it->second.Widget;
  entries_.erase(it);
  if (deleteWidget) delete w.data();
}

void QtControls::Apply(HWND control, const ControlState& s) {
  const auto it = entries_.find(control);
  if (it == entries_.end() || !it->second.Widget) return;
  Entry& e = it->second;
  QWidget* w = e.Widget;
  const ControlState& last = e.Last;
  const bool first = !e.Applied;
  // Changes made here are the program's: Qt's signals for them are not the user's.
  const QSignalBlocker blocker(w);

  if (first || s.Font != last.Font) w->setFont(ToQFont(s.Font));
  if (first || s.Font.Rgb != last.Font.Rgb || s.Background != last.Background) ApplyPalette(w, e.Kind, s);
  if (first || s.Bounds != last.Bounds) w->setGeometry(WidgetGeometry(s.Bounds));
  if (first || s.Enabled != last.Enabled) w->setEnabled(s.Enabled);
  if (first || s.Text != last.Text) ApplyText(w, e.Kind, ToQString(s.Text));

  switch (e.Kind) {
    case ControlKind::Panel:
    case ControlKind::Bevel: {
      auto* painted = static_cast<StateWidget*>(w);
      painted->State = s;
      painted->update();
      break;
    }
    case ControlKind::ScrollBox: {
      auto* area = static_cast<QScrollArea*>(w);
      area->setFrameStyle(s.Edge == ControlEdge::Sunken ? QFrame::WinPanel | QFrame::Sunken : QFrame::NoFrame);
      area->widget()->resize(std::clamp(s.ContentWidth, 0, QWIDGETSIZE_MAX),
                             std::clamp(s.ContentHeight, 0, QWIDGETSIZE_MAX));
      break;
    }
    case ControlKind::Image:
      if (first || s.Picture != last.Picture) {
        auto* image = static_cast<ImageWidget*>(w);
        image->Picture = QImage();
        if (s.Picture && s.Picture->Width > 0 && s.Picture->Height > 0) {
          const ControlPicture& pic = *s.Picture;
          // B,G,R,A bytes are the little-endian layout of RGB32 (alpha ignored).
          QImage copy(pic.Width, pic.Height, QImage::Format_RGB32);
          for (int y = 0; y < pic.Height; ++y)
            std::memcpy(copy.scanLine(y), pic.Bgra.data() + static_cast<std::size_t>(y) * pic.Width * 4,
                        static_cast<std::size_t>(pic.Width) * 4);
          image->Picture = std::move(copy);
        }
        image->update();
      }
      break;
    case ControlKind::ListBox: {
      auto* list = static_cast<QListWidget*>(w);
      ApplyItems(list, list, s, last, first);
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      ApplyItems(combo, combo->view(), s, last, first);
      break;
    }
    case ControlKind::SpeedButton: {
      auto* button = static_cast<QToolButton*>(w);
      if (first || s.Flat != last.Flat) button->setAutoRaise(s.Flat);
      button->setAutoFillBackground(s.Background.has_value());
      break;
    }
    case ControlKind::Button:
      if (first || s.Default != last.Default) static_cast<QPushButton*>(w)->setDefault(s.Default);
      break;
    case ControlKind::Label:
    case ControlKind::Edit: break;  // nothing of their own beyond the text, set above
  }
  if (first || s.Visible != last.Visible) w->setVisible(s.Visible);
  e.Last = s;
  e.Applied = true;
}

HWND QtControls::ControlOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    const QVariant control = w->property(kControlProperty);
    if (control.isValid()) return static_cast<HWND>(control.toULongLong());
  }
  return 0;
}

std::string QtControls::EditText(HWND control) const {
  const auto it = entries_.find(control);
  if (it == entries_.end() || !it->second.Widget || it->second.Kind != ControlKind::Edit) return {};
  return static_cast<QLineEdit*>(it->second.Widget.data())->text().toStdString();
}

TPoint QtControls::TextExtent(const ControlFont& font, const std::string& text) const {
  const QFontMetrics metrics(ToQFont(font));
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void QtControls::SetFocusOrder(HWND host, const std::vector<HWND>& order) {
  // Focusable controls of this host left out of the order take the focus by a click only.
  for (auto& [wnd, entry] : entries_) {
    if (!entry.Widget || !TakesFocus(entry.Kind)) continue;
    HWND top = entry.Parent;
    while (entries_.count(top)) top = entries_.at(top).Parent;
    if (top != host) continue;
    const bool inOrder = std::find(order.begin(), order.end(), wnd) != order.end();
    entry.Widget->setFocusPolicy(inOrder ? Qt::StrongFocus : Qt::ClickFocus);
  }
  QWidget* previous = nullptr;
  for (const HWND wnd : order) {
    const auto it = entries_.find(wnd);
    if (it == entries_.end() || !it->second.Widget) continue;
    if (previous) QWidget::setTabOrder(previous, it->second.Widget);
    previous = it->second.Widget;
  }
}

}  // namespace platform
