/*
 * Turns what arrives on the session bus into dock requests: a method call or a launcher entry
 * signal is packed into a DockRequest and handed to QueueDockRequest, and nothing is carried out
 * here. One object takes the calls; another takes the signals and watches their senders, so that a
 * departure becomes a request too. The constructor goes from bus to object to name to listener and
 * stops at the first step that fails, leaving the reason in the problem text. The destructor tells
 * from the filled fields how far it came.
 */
#include "platform/desktop/dock_bus_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/desktop/dock_bus_name.h"
#include "platform/desktop/x11_user_time.h"
#include "platform/windows/dock_requests.h"

namespace platform {
namespace {

// The error text in Button spells out this number, so the two change together.
constexpr int kButtons = 6;

// The object other programs call.
class DockObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "dock.Launcher")

 public Q_SLOTS:
  void Activate(int n) { Button(DockRequest::Kind::Activate, n); }
  void Launch(int n) { Button(DockRequest::Kind::Launch, n); }
  void Show() {
    DockRequest r;
    r.What = DockRequest::Kind::Show;
    QueueDockRequest(std::move(r));
  }

 private:
  // The range is checked before anything is noted or queued, so a refused call leaves no trace in
  // the dock. The error reply needs the call's context, which QDBusContext has only while a slot
  // runs for a bus call.
  void Button(DockRequest::Kind kind, int n) {
    if (n < 1 || n > kButtons) {
      sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no button %1: the buttons are 1 to 6").arg(n));
      return;
    }
    // A call comes from a key the desktop bound or a command the user typed just now: the
    // program it starts may take the focus as from a click.
    x11::NoteUserTime(x11::ServerTime());
    DockRequest r;
    r.What = kind;
    // The bus counts from 1, the request from 0: Activate(6) queues Button 5.
    r.Button = n - 1;
    QueueDockRequest(std::move(r));
  }
};

// Keeps three cases apart: a key that is missing gives no value, which is not the same as a false
// that was sent.
std::optional<bool> Flag(const QVariantMap& map, const char* key) {
  const auto it = map.find(QLatin1String(key));
  if (it == map.end()) return std::nullopt;
  return it->toBool();
}

// The applications' launcher entries.
class EntryListener : public QObject {
  Q_OBJECT

 public:
  explicit EntryListener(const QDBusConnection& bus) {
    // Senders are added as they send: none is watched before.
    watcher_.setConnection(bus);
    // Only departures matter; Gone gets the name that left.
    watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &EntryListener::Gone);
  }

 public Q_SLOTS:
  // Qt fills the last parameter with the signal's own message, the one place the sender's bus name
  // can be had from. A property that is missing or cannot be converted leaves its field as it was
  // made.
  void Update(const QString& application, const QVariantMap& properties, const QDBusMessage& message) {
    LauncherEntryUpdate u;
    u.Sender = message.service().toStdString();
    u.Application = application.toStdString();
    bool ok = false;
    if (const auto it = properties.find(QStringLiteral("count")); it != properties.end()) {
      // A count sent as a double is kept within what an integer holds before it becomes one.
      if (it->typeId() == QMetaType::Double) {
        const double d = it->toDouble();
        // 1e300 becomes 1e15, while a NaN or an infinity sets no count at all.
        if (std::isfinite(d)) u.Count = static_cast<std::int64_t>(std::clamp(d, -1e15, 1e15));
      } else {
        const qlonglong n = it->toLongLong(&ok);
        if (ok) u.Count = n;
      }
    }
    if (const auto it = properties.find(QStringLiteral("progress")); it != properties.end()) {
      const double p = it->toDouble(&ok);
      if (ok) u.Progress = p;
    }
    u.CountVisible = Flag(properties, "count-visible");
    u.ProgressVisible = Flag(properties, "progress-visible");
    u.Urgent = Flag(properties, "urgent");
    if (!u.Sender.empty() && !watched_.count(u.Sender)) {
      // Entered before the check below, because Gone ignores a name that is not in the set.
      watched_.insert(u.Sender);
      watcher_.addWatchedService(message.service());
      // It may have left before the watch began.
      if (!watcher_.connection().interface()->isServiceRegistered(message.service())) {
        // Reports the departure and drops the update: queued after it, the update would set
        // something that no later departure takes away.
        Gone(message.service());
        return;
      }
    }
    DockRequest r;
    r.What = DockRequest::Kind::EntryUpdate;
    r.Entry = std::move(u);
    QueueDockRequest(std::move(r));
  }

 private:
  // Both the check in Update and the watcher can report the same departure. The erase succeeds
  // once, so one SenderGone is queued for each watch; a later update under that name would begin a
  // new one.
  void Gone(const QString& name) {
    const std::string sender = name.toStdString();
    if (!watched_.erase(sender)) return;
    watcher_.removeWatchedService(name);
    DockRequest r;
    r.What = DockRequest::Kind::SenderGone;
    r.Entry.Sender = sender;
    QueueDockRequest(std::move(r));
  }

  QDBusServiceWatcher watcher_;
  // The senders now watched, kept in step with the names given to watcher_.
  std::set<std::string> watched_;
};

}  // namespace

struct DockBusService::Impl {
  std::string problem;
  // Not empty once the name is owned: the destructor gives back what stands here.
  std::string name;
  std::unique_ptr<DockObject> object;
  std::unique_ptr<EntryListener> listener;
};

DockBusService::DockBusService(const std::string& SettingsFolder) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  if (const std::string why = NoSessionBusReason(); !why.empty()) {
    s.problem = "no session bus (" + why + ")";
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    const QString why = bus.lastError().message();
    s.problem = "no session bus" + (why.isEmpty() ? std::string() : " (" + why.toStdString() + ")");
    return;
  }
  s.object = std::make_unique<DockObject>();
  // The object is in place before the name is asked for, so a caller that finds the name also
  // finds the methods.
  if (!bus.registerObject(QString::fromLatin1(kDockBusPath), s.object.get(), QDBusConnection::ExportAllSlots)) {
    s.problem = "cannot offer the dock's object on the session bus";
    return;
  }
  s.name = DockBusName(SettingsFolder);
  // The lock already keeps a second dock of this folder from running: a name that is taken
  // belongs to a dock that is ending, or to someone squatting on it.
  if (!bus.registerService(QString::fromStdString(s.name))) {
    s.problem = "the name " + s.name + " is taken on the session bus";
    bus.unregisterObject(QString::fromLatin1(kDockBusPath));
    // Without this the destructor would try to release a name this dock never got.
    s.name.clear();
    return;
  }
  s.listener = std::make_unique<EntryListener>(bus);
  // The empty service and path match every sender and object path. The slot is looked up by its
  // text at run time, so a change to Update's parameters must be made here and in the destructor
  // as well.
  bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
              s.listener.get(), SLOT(Update(QString, QVariantMap, QDBusMessage)));
}

// Undoes the steps in reverse while the two objects still exist; impl_ frees them afterwards.
// sessionBus() answers the same shared connection the constructor used.
DockBusService::~DockBusService() {
  Impl& s = *impl_;
  if (!s.object) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (s.listener)
    bus.disconnect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
                   s.listener.get(), SLOT(Update(QString, QVariantMap, QDBusMessage)));
  if (!s.name.empty()) bus.unregisterService(QString::fromStdString(s.name));
  if (s.object) bus.unregisterObject(QString::fromLatin1(kDockBusPath));
}

const std::string& DockBusService::Problem() const { return impl_->problem; }

}  // namespace platform

#include "dock_bus_service.moc"
