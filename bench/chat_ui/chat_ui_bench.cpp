/*
 * Measures the chat screen as a user meets it: scrolling a long history, typing in the composer,
 * switching conversations, and resting with nothing to do. Scene fills a controller with mixed
 * messages and Screen shows its open conversation in a window. The scrolling and typing runs are
 * repeated with 100 and 10,000 messages, while switching and resting use 10,000 only and check
 * their own limits.
 */
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/history/history_view.h"
#include "features/sessions/ui/session_list_page.h"
#include "shared/components/kit/controls/text_editor.h"
#include "shared/components/kit/kit.h"
#include "support/controller/serverless_controller.h"
#include "support/figures.h"
#include "support/ui/scrolling.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

namespace quorvia::bench {
namespace {

using testing::settle;
using testing::UiDriver;
using testing::waitUntil;

constexpr QSize kWindow(1280, 720);

QString payload(const Json& fields) {
    return fields.encode();
}

/// A controller with a real store and no server, whose conversations are filled through its own packets with every
/// kind of row: short and long texts, pictures, files, voice, video, cards and a call record.
class Scene {
public:
    Scene(int conversations, int messages) {
        for (int link = 1; link <= conversations; ++link) {
            controller.handlePacket(messageFor(link));
        }
        // chat() looks conversations up in this list, so all of them have to be there before the
        // first is opened.
        waitUntil([&] { return controller.chats().size() == conversations; });
        for (int link = 1; link <= conversations; ++link) {
            fill(link, messages);
        }
    }

    // Opens the conversation first, because the loop is ended by the size of messages(), which
    // follows the open one. Each packet has to show up there by the time handlePacket returns, as
    // the loop runs no events. The last conversation filled stays open.
    void fill(int link, int messages) {
        open(link);
        while (controller.messages().size() < messages) {
            controller.handlePacket(messageFor(link));
        }
        settle();
    }

    void open(int link) { controller.openChat(chat(link)); }

    // Returns a copy, which does not depend on later changes to the controller's list. The link
    // has to be one that the constructor filled, from 1 to the number of conversations.
    [[nodiscard]] KivChat chat(int link) const {
        return *std::ranges::find(controller.chats(), QString::number(link), &KivChat::chatlinkid);
    }

    ImPacket messageFor(int link) {
        ++_lastMid;
        // The kind repeats every 8 ids and the sender every 3, so any 24 ids in a row cover each
        // kind both sent and received. Id 9 is a picture sent by the user (9 % 8 = 1, 9 % 3 = 0);
        // id 10 is a file from the colleague.
        const auto [type, content] = _content(_lastMid);
        const bool mine = _lastMid % 3 == 0;
        return arrivalOf({.link = link,
                          .mid = _lastMid,
                          .senderUid = mine ? 7 : link + 100,
                          .senderNick = mine ? QString("林晓") : QString("同事 %1").arg(link),
                          .contentType = type,
                          .content = content});
    }

    ChatController controller{serverlessControllerSetup(AuthSession{.userId = "7", .nick = "林晓"})};

private:
    static std::pair<int, QString> _content(qint64 mid) {
        switch (mid % 8) {
        case 1:
            return {ContentType::kImage,
                    payload(Json::object({{"url", "/media/p.png"}, {"coverurl", "/media/p.png"}, {"size", 20480}}))};
        case 2:
            return {ContentType::kFile, payload(Json::object({{"url", "/media/f.xlsx"},
                                                              {"filename", QString("第%1周排期.xlsx").arg(mid)},
                                                              {"size", 48213}}))};
        case 3:
            return {ContentType::kVoice, payload(Json::object({{"url", "/media/v.m4a"}, {"seconds", 14}}))};
        case 4:
            return {ContentType::kCard, payload(Json::object({{"cardname", "苏晴"}, {"cardtype", 1}, {"bizid", 88}}))};
        case 5:
            return {ContentType::kVideo,
                    payload(Json::object({{"url", "/media/m.mp4"}, {"filename", "演示.mp4"}, {"size", 1 << 22}}))};
        case 6:
            return {ContentType::kVoiceCall,
                    payload(Json::object({{"calltype", 11}, {"hanguptype", 1}, {"duration", 95}}))};
        case 7:
            return {ContentType::kText,
                    QString("新版的排期已经整理好了[微笑]，重点是下周三之前完成联调，周五发布。有问题随时找我，"
                            "我今天都在工位。第 %1 条。")
                        .arg(mid)};
        default:
            return {ContentType::kText, QString("好的，收到 %1").arg(mid)};
        }
    }

    qint64 _lastMid = 0;
};

/// The open conversation's page in a window of its own.
struct Screen {
    explicit Screen(Scene& scene) : page(ui.show(new ChatPage(scene.controller))) { settle(); }

    [[nodiscard]] HistoryView& history() const { return page->history(); }

    // Declared before page, whose initializer already shows the widget through ui; members are
    // built in this order.
    UiDriver ui{kWindow};
    ChatPage* page;
};

Samples scrolledFrames(int messages) {
    Scene scene(1, messages);
    Screen screen(scene);
    HistoryView& history = screen.history();
    // The same sweep of some fifty rows above the newest for either length.
    history.scrollTo(history.maxOffset() - 4000);
    settle();
    return timeScrolling(history);
}

Samples keystrokes(int messages) {
    Scene scene(1, messages);
    Screen screen(scene);
    auto* editor = screen.page->findChild<ui::TextEditor*>();
    editor->setFocus();
    settle();
    Samples typed;
    for (int key = 0; key < 400; ++key) {
        // Emptied every 40 keys, so the text never grows past 40 characters and its length weighs
        // little in the samples. The settle() keeps the work of clearing out of the next one.
        if (key % 40 == 0) {
            editor->clear();
            settle();
        }
        typed.time([&] {
            // The event carries its own text, so the Chinese character reaches the editor without
            // an input method.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString("好"));
            QCoreApplication::sendEvent(editor, &press);
            QCoreApplication::sendPostedEvents();
        });
    }
    return typed;
}

void scrollHistory(benchmark::State& state) {
    reportFramesAtScale(state, scrolledFrames, {.what = "10,000 messages, scrolled frame", .few = 100, .many = 10'000});
}
BENCHMARK(scrollHistory)->Iterations(1);

void typeInComposer(benchmark::State& state) {
    reportFramesAtScale(state, keystrokes,
                        {.what = "10,000 messages, keystroke until painted", .few = 100, .many = 10'000});
}
BENCHMARK(typeInComposer)->Iterations(1);

/// The conversation list beside the open conversation, as the home frame places them.
class ConversationsAndChat : public ui::Page {
public:
    explicit ConversationsAndChat(ChatController& controller) {
        // The value given to rebuiltOn for the pane: the open conversation's generation, or
        // nothing while none is open, when the builder returns an empty widget. Both lambdas hold
        // the controller by reference, so it must outlive the page.
        const auto generation = [&controller] {
            return controller.activeChat() ? std::optional(controller.activeChatGeneration()) : std::nullopt;
        };
        QWidget* pane = ui::rebuiltOn(generation, [&controller]() -> QWidget* {
            return controller.activeChat() ? new ChatPage(controller) : new QWidget;
        });
        auto* list = new SessionListPage(controller);
        list->setFixedWidth(320);
        setBody(ui::row({list, ui::expanded(pane)}, {.gap = 0, .align = ui::Align::Fill}));
    }
};

void openConversation(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene(2, 10'000);
        UiDriver ui{kWindow};
        ui.show(new ConversationsAndChat(scene.controller));
        Samples opened;
        for (int round = 0; round < 20; ++round) {
            // Alternates 1, 2, 1, 2. The scene was left on 2, so each click goes to the
            // conversation that is not open.
            const int link = 1 + round % 2;
            const QString name = scene.chat(link).name();
            opened.time([&] {
                ui.click(name);
                // The previous conversation's rows can still be on screen just after the click, so
                // the link has to match too. The history is looked up afresh on each check,
                // because the pane may have replaced its page.
                waitUntil([&] {
                    const std::optional<KivChat>& open = scene.controller.activeChat();
                    auto* history = ui.window().findChild<HistoryView*>();
                    return open && open->chatlinkid() == QString::number(link) && history &&
                           !history->visibleKeys().isEmpty() && history->isVisible();
                });
                QCoreApplication::sendPostedEvents();
            });
        }
        reportAtMost("10,000 stored messages, click until they show, median", opened.median(), 50, "ms");
        reportAtMost("10,000 stored messages, click until they show, longest", opened.longest(), 50, "ms");
    }
}
BENCHMARK(openConversation)->Iterations(1);

// User and system time of the whole process, all threads together: 2 s and 500,000 µs give 2.5.
// Time spent asleep does not count, unlike on a wall clock.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void idleChat(benchmark::State& state) {
    constexpr auto kQuiet = std::chrono::seconds(10);
    for (auto _ : state) {
        Scene scene(1, 10'000);
        Screen screen(scene);
        waitUntil([&] { return !screen.history().visibleKeys().isEmpty(); });
        settle();
        // Read only once rows show and the loading has settled, so that opening the page is not
        // charged to the quiet period.
        const double before = processSeconds();
        // The application's own loop, which sleeps while nothing is due.
        QEventLoop loop;
        QTimer::singleShot(kQuiet, &loop, &QEventLoop::quit);
        loop.exec();
        // Processor seconds per second of quiet: 0.05 s used in 10 s is 0.005, which is the 0.5 %
        // allowed below.
        const double share = (processSeconds() - before) / std::chrono::duration<double>(kQuiet).count();
        reportAtMost("open chat with nothing moving, share of a core", share * 100, 0.5, "%");
    }
}
BENCHMARK(idleChat)->Iterations(1);

} // namespace
} // namespace quorvia::bench
