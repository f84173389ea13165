#include "features/home/ui/main_tab_page.h"
#include "standin/chat/chat.h"
#include "standin/chat/seed/seeded_enterprise.h"
#include "support/app/app_test.h"
#include "support/environment.h"
#include "support/quiet_network.h"
#include "support/ui/screen_reader.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>
#include <optional>

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::Request;

/// What the monkey never presses: it would end the program or take the account away for good.
const QStringList kAvoided{u"退出程序"_s, u"确认注销账号"_s};

/// How many of the last steps a failure shows.
constexpr qsizetype kStepsShown = 30;

const std::array kTexts{u"你好"_s,        u"明天上午十点开会"_s,
                        u"  "_s,          u"a"_s,
                        u"<b>粗体</b>"_s, u"😀👍"_s,
                        u"13800000000"_s, u"https://example.invalid/x"_s,
                        u"%s%n"_s,        QString(300, u'长')};

quint32 environmentNumber(const char* name, quint32 fallback) {
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

/// Clicks and types at random over whatever the application shows, while the server fails, delays and signs the
/// user out. The seed and the step count come from QUORVIA_MONKEY_SEED and QUORVIA_MONKEY_STEPS. A seed repeats its
/// run: the monkey, the server's share and the application each draw from a source of their own, seeded by it, and
/// the clock moves on only once the network has gone quiet.
class Monkey : public AppTest {
protected:
    Monkey() {
        clock.setSettling([this] { _network.wait(); });
        standin::seedEnterprise(chat);
        // Scripts are tried in order; each takes a random share and lets the others through.
        _delays = &server.script("*")
                       .when([this](const Request&) { return shaking() && _serverRandom.bounded(4) == 0; })
                       .delay(40ms)
                       .always();
        _failures = &server.script("*")
                         .when([this](const Request& request) {
                             return shaking() && !request.path.contains(u"socket") && _serverRandom.bounded(6) == 0;
                         })
                         .reply([this](const Request& request) {
                             _failedPaths.append(request.path);
                             return failure();
                         })
                         .always();
    }

    ~Monkey() override {
        // The application still asks the server on its way out, and draws from the monkey's source.
        _delays->cancel();
        _failures->cancel();
        quit();
    }

    void seedAll(quint32 seed) {
        _random.seed(seed);
        _serverRandom.seed(seed ^ 0x5eedu);
        _applicationRandom.emplace(seed ^ 0xa99u);
    }

    [[nodiscard]] bool shaking() const { return _shaking; }
    [[nodiscard]] int below(int bound) { return int(_random.bounded(bound)); }

    Reply failure() {
        switch (_serverRandom.bounded(4)) {
        case 0:
            return Reply::fail(u"服务器繁忙，请稍后再试"_s);
        case 1:
            return Reply::raw(500, "{}");
        case 2:
            return Reply::busy(1);
        default:
            return Reply::raw(200, "not json");
        }
    }

    const standin::Account& user() { return server.world().account(standin::kFirstDemoUid); }

    [[nodiscard]] bool isHome() { return appState().session() && find<MainTabPage>(); }

    /// Brings the user back to the home, with the server behaving, when the sign-in page shows.
    void signInAgainIfNeeded() {
        if (appState().session()) {
            _signedOutSteps = 0;
            return;
        }
        // Let the monkey look round the sign-in pages for a while first.
        if (++_signedOutSteps < 8) {
            return;
        }
        _shaking = false;
        const auto shakeAgain = qScopeGuard([this] { _shaking = true; });
        // The monkey may have pressed "登录" itself, and a sign-in's retries wait on the clock.
        clock.advanceUntil([this] { return !appState().busy(); }, 200ms, 12min);
        if (appState().session()) {
            return;
        }
        if (!ui().has("请输入登录密码")) {
            if (ui().has("密码登录")) {
                ui().click("密码登录");
            } else if (ui().has("返回登录")) {
                ui().click("返回登录");
            } else if (_signedOutSteps < 14) {
                ui().press(Qt::Key_Escape);
                return;
            } else {
                start();
            }
        }
        if (ui().has("请输入登录密码")) {
            signInThroughThePage();
        }
    }

    /// Presses "登录" as a user would: again, a little later, each time the page refuses, until the home shows.
    void signInThroughThePage() {
        // The field shows once the page has settled which enterprise it offers.
        clock.advanceUntil([this] { return ui().has("请输入企业编码"); }, 200ms, 1min);
        // The monkey may have typed into the enterprise's code as well.
        const QString enterprise = server.world().enterprise().id;
        if (ui().textOf("请输入企业编码") != enterprise) {
            ui().fill("请输入企业编码", enterprise);
        }
        const auto answered = [this] {
            return isHome() || (!appState().busy() && ui().has("登录") && ui().isEnabled("登录"));
        };
        QStringList refusals;
        // A sign-in that the server turns away may try again for up to ten minutes.
        const Duration end = clock.elapsed() + 12min;
        while (!isHome()) {
            try {
                submitSignIn(user().loginName, user().password);
            } catch (const std::logic_error&) {
                // A late reply of the monkey's own can still move the page; the next step tries again.
                if (_signedOutSteps > 40) {
                    throw;
                }
                return;
            }
            try {
                clock.advanceUntil(answered, 200ms, std::max<Duration>(end - clock.elapsed(), 0ms));
            } catch (const std::logic_error&) {
                failToSignIn(refusals);
            }
            if (!isHome()) {
                refusals.append(ui().message());
                if (clock.elapsed() >= end) {
                    failToSignIn(refusals);
                }
                clock.advance(5s);
            }
        }
    }

    /// Signs in once more without the page, to tell the page's fault from the server's, and ends the run.
    [[noreturn]] void failToSignIn(const QStringList& refusals) {
        const bool busy = appState().busy();
        QString direct = u"succeeded"_s;
        try {
            const Task<> login = appState().login(user().loginName, user().password);
            clock.advanceUntil([&] { return login.isDone(); }, 200ms, 5min);
            login.result();
        } catch (const std::exception& failure) {
            direct = u"failed with "_s + errorText(failure);
        }
        throw std::logic_error(
            QStringLiteral("Could not sign in again through the page, which said: %1%2. A sign-in without the page "
                           "%3. The last requests failed: %4")
                .arg(refusals.isEmpty() ? u"nothing"_s : refusals.join(u" | "),
                     busy ? u", and was still signing in"_s : QString(), direct,
                     _failedPaths.mid(_failedPaths.size() - 8).join(u" "))
                .toStdString());
    }

    struct Spot {
        QString name;
        QPoint point;
    };

    /// The visible, enabled controls and painted rows on top, each with a point at which a click reaches it. What is
    /// scrolled out of view is left for the wheel, so that the screen read and the click see the same thing.
    [[nodiscard]] std::vector<Spot> spots() {
        ui().settle();
        QWidget& window = ui().window();
        std::vector<Spot> found;
        for (const Match& match : readScreen(window)) {
            if (!(match.isControl || match.isPainted) || !match.enabled || kAvoided.contains(match.name)) {
                continue;
            }
            const QPoint point = clickPoint(window, match);
            QWidget* hit = window.rect().contains(point) ? window.childAt(point) : nullptr;
            if (match.rect.contains(point) && hit && (hit == match.widget || match.widget->isAncestorOf(hit))) {
                found.push_back({match.name, point});
            }
        }
        return found;
    }

    /// One random act, described for the failure message.
    QString step() {
        const int roll = below(100);
        if (roll < 55) {
            const std::vector<Spot> all = spots();
            if (all.empty()) {
                ui().press(Qt::Key_Escape);
                return u"Escape, with nothing to click"_s;
            }
            const Spot& spot = all[below(int(all.size()))];
            const int how = below(20);
            if (how == 0) {
                ui().clickAt(spot.point, Qt::RightButton);
                return u"right click on "_s + spot.name;
            }
            if (how <= 2) {
                const int notches = below(2) == 0 ? -3 : 3;
                ui().wheelAt(spot.point, notches);
                return u"wheel %1 over %2"_s.arg(notches).arg(spot.name);
            }
            ui().clickAt(spot.point);
            return u"click on "_s + spot.name;
        }
        if (roll < 80) {
            static const std::array keys{Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab,   Qt::Key_Backtab,  Qt::Key_Up,
                                         Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right, Qt::Key_Backspace};
            const int which = below(int(keys.size()) + 2);
            if (which == int(keys.size())) {
                const QString& text = kTexts[below(int(kTexts.size()))];
                ui().type(text);
                return u"typing "_s + text.left(20);
            }
            if (which == int(keys.size()) + 1) {
                QApplication::clipboard()->setText(kTexts[below(int(kTexts.size()))]);
                ui().press(Qt::Key_V, Qt::ControlModifier);
                return u"Ctrl+V"_s;
            }
            ui().press(keys[which]);
            return u"key %1"_s.arg(int(keys[which]), 0, 16);
        }
        if (roll < 83) {
            const QSize size(800 + below(900), 560 + below(500));
            ui().resize(size);
            return u"resize to %1x%2"_s.arg(size.width()).arg(size.height());
        }
        if (roll < 85) {
            if (appState().session()) {
                server.world().endSessionsOf(user().id);
                return u"session expired"_s;
            }
            return u"nothing"_s;
        }
        if (roll < 87) {
            if (chat.isOnline(user().id)) {
                chat.socketOf(user().id).cut();
                return u"IM socket cut"_s;
            }
            return u"nothing"_s;
        }
        if (roll < 89) {
            const Duration long_ = std::chrono::seconds(10 + below(120));
            clock.advance(long_);
            return u"clock on by %1 s"_s.arg(std::chrono::duration_cast<std::chrono::seconds>(long_).count());
        }
        clock.advance(std::chrono::milliseconds(50 + below(2000)));
        return u"clock on a little"_s;
    }

    standin::Chat& chat = server.family<standin::Chat>();
    standin::Script* _delays = nullptr;
    standin::Script* _failures = nullptr;
    QuietNetwork _network{[this] { return server.keptBack(); }};
    /// The server's share depends on how many requests the client makes, and the application's on what it does, so
    /// each has a source of its own, and the monkey's acts repeat with their seed.
    QRandomGenerator _random;
    QRandomGenerator _serverRandom;
    /// The process's source while the application runs.
    std::optional<SeededRandom> _applicationRandom;
    QStringList _failedPaths;
    bool _shaking = false;
    int _signedOutSteps = 0;
};

TEST_F(Monkey, SurvivesRandomUseWhileTheServerMisbehaves) {
    // CI runs the short default; longer runs and other seeds are asked for through the environment.
    const quint32 seed = environmentNumber("QUORVIA_MONKEY_SEED", 20261228);
    const quint32 steps = environmentNumber("QUORVIA_MONKEY_STEPS", 300);
    seedAll(seed);
    QStringList recent;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QStringList unexpected;
    int current = 0;
    const ErrorHook previous = setErrorHook([&](const std::exception_ptr& failure) {
        unexpected.append(u"step %1: %2"_s.arg(current).arg(errorText(failure)));
    });
    const auto restore = qScopeGuard([&] { setErrorHook(previous); });
    SCOPED_TRACE(QStringLiteral("QUORVIA_MONKEY_SEED=%1 QUORVIA_MONKEY_STEPS=%2").arg(seed).arg(steps).toStdString());

    startSignedIn(user());
    _shaking = true;
    for (current = 0; current < int(steps) && unexpected.isEmpty(); ++current) {
        try {
            recent.append(u"step %1: %2"_s.arg(current).arg(step()));
            _network.wait();
            signInAgainIfNeeded();
        } catch (const std::exception& failure) {
            recent.append(u"failed: "_s + QString::fromUtf8(failure.what()));
            ADD_FAILURE() << "Step " << current << " failed";
            break;
        }
        digest.addData(recent.last().toUtf8());
        if (recent.size() > kStepsShown) {
            recent.removeFirst();
        }
    }
    _shaking = false;
    std::printf("The monkey took %d of %u steps with seed %u, steps %s\n", current, steps, seed,
                digest.result().toHex().left(16).constData());
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'\n').toStdString();
    if (HasFailure()) {
        ADD_FAILURE() << "The last steps of seed " << seed << ":\n" << recent.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace quorvia::testing
