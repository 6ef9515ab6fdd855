/*
 * Shows one keyring prompt and turns its later Completed signal into a return value. Answer
 * subscribes, calls Prompt, then processes events until the slot or the service's disappearance
 * sets FEnded.
 */
#include "practice/SecretServicePrompt.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>

#include <stdexcept>

namespace {

const char* const kPromptInterface = "org.freedesktop.Secret.Prompt";

}  // namespace

std::optional<QVariant> SecretServicePrompt::Answer(QDBusConnection bus, const QString& service,
                                                    const QDBusObjectPath& prompt)
{
    SecretServicePrompt waiting;
    // Subscribed before Prompt is called, so that a prompt which completes at once is not missed.
    if (!bus.connect(service, prompt.path(), kPromptInterface, "Completed", &waiting,
                     SLOT(Completed(bool, QDBusVariant))))
        throw std::runtime_error("the keyring's prompt could not be followed");
    // A service that quits sends no Completed signal; without this watcher the loop below would
    // wait for ever.
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &waiting,
                     [&waiting] { waiting.FEnded = true; });

    // An empty window id: the keyring places its dialog itself.
    QDBusMessage show = QDBusMessage::createMethodCall(service, prompt.path(), kPromptInterface, "Prompt");
    show.setArguments({QString()});
    const QDBusMessage reply = bus.call(show);
    if (reply.type() == QDBusMessage::ErrorMessage) throw std::runtime_error(reply.errorMessage().toStdString());

    // Not QEventLoop::exec(), which returns at once once the application
    // has been asked to quit.
    QEventLoop loop;
    while (!waiting.FEnded) loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    bus.disconnect(service, prompt.path(), kPromptInterface, "Completed", &waiting,
                   SLOT(Completed(bool, QDBusVariant)));
    return waiting.FResult;
}

void SecretServicePrompt::Completed(bool dismissed, const QDBusVariant& result)
{
    // A dismissed prompt leaves FResult empty, which Answer returns as nothing, just as when the
    // service went away.
    if (!dismissed) FResult = result.variant();
    FEnded = true;
}
