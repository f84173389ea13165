// The client as a user runs it, driven through its own widgets, which prints its resident memory at the points that the
// memory benchmark asks about. It is the host program and the application library in one process: the same host
// window, tray and channels, and the same application code, which here is linked in rather than loaded. The stand-in
// server runs in a process of its own and is not counted. What is counted besides the client is the little that
// drives it: the window driver of the test support, and the code linked in for it.
//
//     memory_client signed-in|pages
//
// with the client's settings file in $QUORVIA_LOCAL_SETTINGS and the account in $QUORVIA_MEMORY_ACCOUNT and
// $QUORVIA_MEMORY_PASSWORD. It prints "resident <point> <resident MiB> <heap in use MiB> <widgets alive>" lines and
// ends.
#include "app/shell/kiv_app.h"
#include "app/shell/quorvia_application.h"
#include "base/error_hook.h"
#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/history/history_view.h"
#include "features/home/ui/main_tab_page.h"
#include "features/navigation/screen_opener.h"
#include "features/sessions/ui/session_list_page.h"
#include "host/host.h"
#include "host/host_window.h"
#include "host/os/memory_policy.h"
#include "host/system_tray.h"
#include "shared/components/kit/list/painted_list.h"
#include "support/environment.h"
#include "support/figures.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <functional>
#include <iostream>
#include <vector>

namespace quorvia::bench {
namespace {

using namespace std::chrono_literals;
using testing::settle;
using testing::UiDriver;
using testing::waitUntil;

/// Network rounds against a stand-in that holds thousands of conversations take longer than a test's.
constexpr Duration kLongWait = 60s;
/// How long the history must stay as it is, with no older page on its way, to be whole.
constexpr std::chrono::milliseconds kQuietHistory{2000};
/// How long the client rests, with its timers running, before its memory is read.
constexpr auto kResting = 3s;

host_api::Application* createApplication(const host_api::Launch* launch) noexcept {
    host_api::Application* application = nullptr;
    runGuarded([&] { application = new QuorviaApplication(*launch); });
    return application;
}

/// What the allocator has handed out and not had back: it tells a leak from memory that is free but still mapped.
double heapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

/// Runs the event loop, timers and all, for a while.
void rest(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= time.count(); }, time + 10s);
}

void printMemory(const char* point) {
    rest(kResting);
    std::cout << "resident " << point << ' ' << residentMiB() << ' ' << heapInUseMiB() << ' '
              << QApplication::allWidgets().size() << std::endl;
}

QString environmentText(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        throw std::runtime_error(std::string("$") + name + " is not set");
    }
    return value;
}

/// The widget of that class inside `parent`, or null. Not every widget class has a meta-object of its own, so they
/// are told apart by their C++ types.
template <class Widget>
Widget* childOf(QWidget& parent, bool shownOnly = true) {
    for (QWidget* widget : parent.findChildren<QWidget*>()) {
        if (auto* found = dynamic_cast<Widget*>(widget); found && (!shownOnly || found->isVisible())) {
            return found;
        }
    }
    return nullptr;
}

/// The list knows a conversation by its link, or by its own id before it has one.
QString rowKey(const KivChat& chat) {
    return chat.chatlinkid().isEmpty() ? chat.id() : chat.chatlinkid();
}

class Client {
public:
    Client() : _host(1, _tray) {
        if (!_host.start(&createApplication, {})) {
            throw std::runtime_error("the application did not start");
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<host::HostWindow*>(widget)) {
                _ui = std::make_unique<UiDriver>(window);
            }
        }
        if (!_ui) {
            throw std::runtime_error("the host window is not there");
        }
    }

    /// As a user signs in on the sign-in page. A client that kept its session from the last start is home already.
    void signIn(const QString& account, const QString& password) {
        waitUntil([this] { return find<MainTabPage>() != nullptr || _ui->has("验证码登录"); }, kLongWait);
        if (find<MainTabPage>() != nullptr) {
            return;
        }
        if (!_ui->isChecked("已阅读并同意")) {
            _ui->click("已阅读并同意");
        }
        _ui->fill("请输入账号", account);
        waitUntil([this] { return !appState().busy(); });
        _ui->fill("请输入登录密码", password);
        _ui->click("登录");
        waitUntil([this] { return find<MainTabPage>() != nullptr; }, kLongWait);
    }

    /// Scrolls the conversation list to its end until the server has no more to give.
    void loadWholeList() {
        ChatController& chats = controller();
        // A client without a stored list puts off its first load for a while; the user need not wait.
        if (!chats.conversationsLoadedFromServer()) {
            _ui->click("刷新");
        }
        waitUntil([&] { return chats.conversationsLoadedFromServer() && !chats.refreshing(); }, kLongWait);
        auto* list = childOf<ui::PaintedList>(*find<SessionListPage>());
        waitUntil(
            [&] {
                list->scrollToEnd();
                settle();
                return !chats.canLoadMoreConversations() && !chats.loadingMoreConversations();
            },
            kLongWait);
        list->scrollTo(0);
        settle();
    }

    /// The enterprise's notices come up over the home some time after signing in, and a user closes them.
    void closeNotices() {
        if (_ui->has("下一条") || _ui->has("上一条")) {
            _ui->click("关闭");
        }
    }

    /// Scrolls the list to the conversation, clicks its row and waits for its newest messages to show.
    ChatPage& open(const KivChat& chat) {
        closeNotices();
        auto* list = childOf<ui::PaintedList>(*find<SessionListPage>());
        const QString key = rowKey(chat);
        if (!list->scrollToRow(key, ui::Align::Center)) {
            throw std::runtime_error("the list has no row of " + chat.name().toStdString());
        }
        settle();
        _ui->clickAt(list->mapTo(&_ui->window(), list->rowRect(key).center()));
        waitUntil(
            [&] {
                const std::optional<KivChat>& active = controller().activeChat();
                auto* page = find<ChatPage>();
                return active && rowKey(*active) == key && page && !page->history().visibleKeys().isEmpty();
            },
            kLongWait);
        return *find<ChatPage>();
    }

    /// Scrolls the open conversation to its top until it holds all of its history, then back to the newest. What the
    /// client knows of older pages comes in with the server's answers, so the end is only believed once nothing has
    /// come in for a while.
    void readWholeHistory(ChatPage& page) {
        ChatController& chats = controller();
        HistoryView& history = page.history();
        QElapsedTimer quiet;
        quiet.start();
        qsizetype held = chats.messages().size();
        waitUntil(
            [&] {
                // Older pages come only for the user's own movement: a turn of the wheel up at the top.
                history.scrollTo(0);
                _ui->wheel(u"聊天记录"_s, -1);
                if (chats.messages().size() != held || chats.loadingOlderMessages() || chats.hasOlderMessages()) {
                    held = chats.messages().size();
                    quiet.restart();
                }
                return quiet.elapsed() >= kQuietHistory.count();
            },
            kLongWait);
        history.scrollToEnd();
        settle();
    }

    [[nodiscard]] ChatController& controller() const { return find<MainTabPage>(false)->controller(); }
    [[nodiscard]] UiDriver& ui() const { return *_ui; }

    /// The screen of that class, or null.
    template <class Screen>
    [[nodiscard]] Screen* find(bool shownOnly = true) const {
        settle();
        return childOf<Screen>(_ui->window(), shownOnly);
    }

private:
    KivAppState& appState() const { return find<KivApp>(false)->appState(); }

    host::SystemTray _tray;
    host::Host _host;
    std::unique_ptr<UiDriver> _ui;
};

/// Signed in, the whole list loaded, and the newest conversation open with all of its history read.
void signedIn(Client& client) {
    client.loadWholeList();
    const KivChat newest = client.controller().chats().first();
    client.readWholeHistory(client.open(newest));
    std::cout << "conversations " << client.controller().chats().size() << " messages "
              << client.controller().messages().size() << std::endl;
    printMemory("signed-in");
}

/// Opens and closes pages in turn, a thousand of them, and tells the memory after the first hundred and at the end.
void pages(Client& client) {
    client.loadWholeList();
    UiDriver& ui = client.ui();
    ChatController& controller = client.controller();
    // Conversations from all over the list, private ones and groups.
    std::vector<KivChat> conversations;
    std::vector<KivChat> groups;
    for (const KivChat& chat : controller.chats()) {
        (chat.isGroup() ? groups : conversations).push_back(chat);
    }
    if (conversations.size() < 2 || groups.empty()) {
        throw std::runtime_error("the list lacks private conversations or groups");
    }
    int opened = 0;
    // Steps through the list, so that most conversations are new to the client, and never picks the open one.
    const auto chatAt = [&](const std::vector<KivChat>& from) {
        const std::optional<KivChat>& active = controller.activeChat();
        for (std::size_t step = 0;; ++step) {
            const KivChat& chat = from[(std::size_t(opened) * 7 + step) % from.size()];
            if (!active || rowKey(*active) != rowKey(chat)) {
                return chat;
            }
        }
    };
    const auto viaOpener = [&](const auto& open) {
        const auto shown = open();
        settle();
        ui.back();
        waitUntil([&] { return shown.isDone(); });
    };
    const auto fromMine = [&](const QString& entry) {
        ui.click("我的");
        ui.click(entry);
        ui.back();
        ui.click("沟通");
    };
    const std::vector<std::function<void()>> kinds{
        [&] { client.open(chatAt(conversations)); },
        [&] {
            // The list shows private conversations or groups, one kind at a time.
            ui.click(testing::containing(u"群聊 "_s));
            const KivChat group = chatAt(groups);
            client.open(group);
            viaOpener([&] { return ScreenOpener::current().openGroupSettings(controller, group); });
            ui.click(testing::containing(u"单聊 "_s));
        },
        [&] {
            client.open(chatAt(conversations));
            ui.click("聊天设置");
            ui.back();
        },
        [&] {
            const KivChat chat = chatAt(conversations);
            client.open(chat);
            viaOpener([&] { return ScreenOpener::current().openChatHistorySearch(controller, chat); });
        },
        [&] { fromMine(u"个人资料"_s); },
        [&] { client.open(chatAt(conversations)); },
        [&] { viaOpener([] { return ScreenOpener::current().openFavorites(); }); },
        [&] { fromMine(u"登录设备管理"_s); },
        [&] { viaOpener([&] { return ScreenOpener::current().openAddFriend(controller); }); },
        [&] {
            ui.click("联系人");
            ui.click("沟通");
        },
    };
    for (; opened < 1000; ++opened) {
        try {
            client.closeNotices();
            kinds[std::size_t(opened) % kinds.size()]();
        } catch (const std::exception& failure) {
            throw std::runtime_error("page " + std::to_string(opened + 1) + ": " + failure.what());
        }
        if (opened + 1 == 100) {
            printMemory("after-100");
        }
    }
    printMemory("after-1000");
}

int run() {
    const QString mode = QCoreApplication::arguments().value(1);
    if (mode != u"signed-in"_s && mode != u"pages"_s) {
        std::cerr << "Usage: memory_client signed-in|pages\n";
        return 2;
    }
    Client client;
    try {
        client.signIn(environmentText("QUORVIA_MEMORY_ACCOUNT"), environmentText("QUORVIA_MEMORY_PASSWORD"));
        mode == u"signed-in"_s ? signedIn(client) : pages(client);
    } catch (const std::exception&) {
        std::cerr << "On the screen: " << client.ui().texts().join(u" | "_s).toStdString() << '\n';
        throw;
    }
    return 0;
}

} // namespace
} // namespace quorvia::bench

int main(int argc, char** argv) {
    // As the host program sets the allocator up at its start.
    quorvia::host::os::limitRetainedMemory();
    const quorvia::testing::GuardedApplication<QApplication> application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    try {
        return quorvia::bench::run();
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
}
