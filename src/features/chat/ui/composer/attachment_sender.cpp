/*
 * Sends images, files or a video that the user picks. The three entry points differ only in the
 * `Batch` they fill in; `sendBatch()` runs the picker, sends the paths one after another through
 * the controller and reports on the whole batch at the end.
 */
#include "features/chat/ui/composer/attachment_sender.h"

#include "base/error_hook.h"
#include "core/platform/kiv_file_opener.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/library/local_files.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "shared/components/kit/pickers/file_picker.h"
#include "shared/components/kit/pickers/image_picker.h"

#include <functional>

namespace quorvia {
namespace {

constexpr int kMaxImages = 9;

// `choose` yields the paths, none when the user cancels. `send` is a member pointer, so one loop
// serves all three kinds.
struct Batch {
    std::function<Task<QStringList>()> choose;
    Task<bool> (ChatController::*send)(const QString& path, const QString& fileName) = nullptr;
    QString (*describeFailure)(const std::exception&) = &errorText;
    bool reportsWhenCancelled = false;
};

Task<> sendBatch(ChatController* controller, ScreenContext screen, Batch batch) {
    const std::optional<KivChat> chat = controller->activeChat();
    try {
        const Task<QStringList> choosing = controller->runWithTransientNativeUi(batch.choose);
        QStringList paths = co_await choosing;
        paths.removeIf(&isBlank);
        for (const QString& path : std::as_const(paths)) {
            // Checked anew before each file, since the user can change conversations while the
            // picker is open or an earlier file is on its way. The rest is then dropped without a
            // message.
            if (!chat || !controller->activeChat() || !sameChat(*chat, *controller->activeChat())) {
                co_return;
            }
            co_await std::invoke(batch.send, controller, path, local_files::filenameFromPath(path));
        }
        // One report for the batch, not one per file. A cancelled choice ends quietly unless the
        // batch asks for the report, as images do.
        if (!paths.isEmpty() || batch.reportsWhenCancelled) {
            screen.showMessage(controller->error().value_or(QString()));
        }
    } catch (const std::exception& failure) {
        // An exception from the picker or from a send ends the batch; files after it are not
        // tried.
        screen.showMessage(batch.describeFailure(failure));
    }
}

} // namespace

Task<> pickAndSendImages(ChatController* controller, ScreenContext screen) {
    const auto choose = [screen] { return ui::pickImages(screen.widget(), {.limit = kMaxImages}); };
    return sendBatch(controller, screen,
                     {.choose = choose, .send = &ChatController::sendImage, .reportsWhenCancelled = true});
}

Task<> pickAndSendFiles(ChatController* controller, ScreenContext screen) {
    const auto choose = [screen] { return ui::pickFiles(screen.widget(), {.title = u"发送文件"_s, .multiple = true}); };
    return sendBatch(controller, screen, {.choose = choose, .send = &ChatController::sendFile});
}

Task<> pickAndSendVideo(ChatController* controller, ScreenContext screen) {
    const auto choose = [screen] {
        const QStringList extensions{u"mp4"_s, u"mov"_s, u"m4v"_s, u"avi"_s, u"mkv"_s, u"webm"_s, u"wmv"_s};
        return ui::FilePicker::current().open(screen.widget(), {.title = u"发送视频"_s, .extensions = extensions});
    };
    return sendBatch(
        controller, screen,
        {.choose = choose, .send = &ChatController::sendVideo, .describeFailure = &KivFileOpener::errorMessage});
}

} // namespace quorvia
