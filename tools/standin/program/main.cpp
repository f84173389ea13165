#include "standin/account/seed.h"
#include "standin/account/sms.h"
#include "standin/chat/chat.h"
#include "standin/chat/seed/busy_account.h"
#include "standin/chat/seed/seeded_enterprise.h"
#include "standin/collaboration/seed.h"
#include "standin/server.h"
#include "standin/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <utility>

namespace {

/// A descriptor that becomes readable when the program is told to end, to refuse or accept WebSocket upgrades, to
/// change how messages name their peer, or to keep or drop repeated texts. Made before any thread starts.
int signalDescriptor() {
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGTERM);
    sigaddset(&wanted, SIGINT);
    sigaddset(&wanted, SIGUSR1);
    sigaddset(&wanted, SIGUSR2);
    sigaddset(&wanted, SIGRTMIN);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);
    return signalfd(-1, &wanted, SFD_CLOEXEC);
}

/// SIGUSR1 makes the IM socket refuse its upgrade with HTTP 403 and drops the open sockets, so that a client sees
/// a refused reconnect; the next SIGUSR1 accepts upgrades again.
class UpgradeRefusal {
public:
    explicit UpgradeRefusal(standin::Server& server) : _server(server) {}

    void toggle() {
        if (_script) {
            std::exchange(_script, nullptr)->cancel();
            std::cout << "WebSocket upgrades are accepted again" << std::endl;
            return;
        }
        _script = &_server.script("/").reply(standin::Reply::raw(403)).always();
        for (const auto& socket : _server.sockets()) {
            if (socket->isOpen()) {
                socket->cut();
            }
        }
        std::cout << "WebSocket upgrades are refused with HTTP 403 until the next SIGUSR1" << std::endl;
    }

private:
    standin::Server& _server;
    standin::Script* _script = nullptr;
};

/// SIGUSR2 makes one-to-one messages name the other person only as their recipient; the next SIGUSR2 names them
/// both ways again.
void toggleRecipientOnly(standin::chat::ChatState& state) {
    state.namesRecipientOnly = !state.namesRecipientOnly;
    std::cout << (state.namesRecipientOnly
                      ? "One-to-one messages name their peer only in \"touid\" until the next SIGUSR2"
                      : "One-to-one messages name their peer in \"frienduid\" as well again")
              << std::endl;
}

/// SIGRTMIN makes a text sent again under the same client id a new message, as a server that keeps repeats does; the
/// next SIGRTMIN answers a repeat with its first copy again.
void toggleKeepsRepeats(standin::chat::ChatState& state) {
    state.keepsRepeats = !state.keepsRepeats;
    std::cout << (state.keepsRepeats ? "A text sent again under its client id is a new message until the next SIGRTMIN"
                                     : "A text sent again under its client id is answered with its first copy again")
              << std::endl;
}

/// The client keeps its data beside the settings file.
void writeSettingsFile(standin::Server& server, const QString& path) {
    const QDir folder = QFileInfo(path).absoluteDir();
    QJsonObject settings = standin::clientSettings(server);
    settings["supportFolder"] = folder.filePath("support");
    settings["temporaryFolder"] = folder.filePath("temporary");
    settings["documentsFolder"] = folder.filePath("documents");
    standin::writeSettings(path, settings);
}

void printDemoAccounts(standin::World& world) {
    std::cout << "Enterprise code: " << world.enterprise().id.toStdString() << '\n';
    for (const standin::Id uid : {standin::kFirstDemoUid, standin::kSecondDemoUid}) {
        const standin::Account& account = world.account(uid);
        std::cout << account.nick.toStdString() << ": account " << account.loginName.toStdString() << " or "
                  << account.phone.toStdString() << ", password " << account.password.toStdString() << std::endl;
    }
}

/// "--busy-account=5000,2000": conversations in the list, and messages in the newest of them.
std::optional<standin::BusyAccountSize> busyAccountOption(const QStringList& options) {
    constexpr QStringView kOption = u"--busy-account=";
    for (const QString& option : options) {
        if (!option.startsWith(kOption)) {
            continue;
        }
        const QStringList counts = option.mid(kOption.size()).split(u',');
        bool conversationsRead = false;
        bool messagesRead = false;
        const standin::BusyAccountSize size{.conversations = counts.value(0).toInt(&conversationsRead),
                                            .messages = counts.value(1).toInt(&messagesRead)};
        if (counts.size() != 2 || !conversationsRead || !messagesRead || size.conversations < 1 || size.messages < 0) {
            throw std::invalid_argument("--busy-account takes two counts, as in --busy-account=5000,2000");
        }
        return size;
    }
    return std::nullopt;
}

void printSmsCode(const QString& phone, const QString& code) {
    std::cout << "SMS code for " << phone.toStdString() << ": " << code.toStdString() << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    const int signalFd = signalDescriptor();
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (argc < 2 || argc > 3 || (argc == 3 && !arguments.at(2).startsWith("--busy-account="))) {
        std::cerr << "Usage: quorvia-standin SETTINGS_FILE [--busy-account=CONVERSATIONS,MESSAGES]\n";
        return 2;
    }
    const QSocketNotifier notifier(signalFd, QSocketNotifier::Read);

    try {
        standin::Server server;
        UpgradeRefusal refusal(server);
        standin::chat::ChatState& chat = server.family<standin::Chat>().state;
        QObject::connect(&notifier, &QSocketNotifier::activated, [signalFd, &refusal, &chat] {
            signalfd_siginfo received{};
            if (read(signalFd, &received, sizeof received) != sizeof received) {
                return;
            }
            if (received.ssi_signo == SIGUSR1) {
                refusal.toggle();
            } else if (received.ssi_signo == SIGUSR2) {
                toggleRecipientOnly(chat);
            } else if (std::cmp_equal(received.ssi_signo, SIGRTMIN)) {
                toggleKeepsRepeats(chat);
            } else {
                QCoreApplication::quit();
            }
        });
        server.stopRecording();
        standin::seedCollaboration(server, standin::seedEnterprise(server.family<standin::Chat>()));
        standin::seedAccountDetails(server);
        const standin::Enterprise& second = standin::seedSecondEnterprise(server);
        const std::optional<standin::BusyAccountSize> busy = busyAccountOption(arguments.mid(2));
        const standin::Account* busyAccount =
            busy ? &standin::seedBusyAccount(server.family<standin::Chat>(), *busy) : nullptr;
        server.family<standin::Sms>().onSent = printSmsCode;
        writeSettingsFile(server, arguments.at(1));
        std::cout << "The stand-in server listens at " << server.url().toStdString() << std::endl;
        printDemoAccounts(server.world());
        std::cout << "A second enterprise, for registration by phone: " << second.id.toStdString() << std::endl;
        if (busyAccount) {
            std::cout << "Busy account " << busyAccount->nick.toStdString() << ": account "
                      << busyAccount->loginName.toStdString() << ", password " << busyAccount->password.toStdString()
                      << std::endl;
        }
        return QCoreApplication::exec();
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
