#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"
#include "shared/components/kit/binding/state.h"
#include "shared/components/kit/navigation/page.h"

#include <QPointer>

#include <functional>

namespace quorvia {

class ChatController;
class ThumbnailStrip;
class ZoomableImage;

/// The key of an image across rebuilds of the list: its id, its local id, its address or its text.
[[nodiscard]] QString imageMessageKey(const KivMessage& message);
/// The image messages of the loaded history, oldest first; stickers among them.
[[nodiscard]] QList<KivMessage> imageMessagesOf(const ChatController& controller);

/// Every image of the loaded history, one at a time, with a strip of the others under it. It follows the history
/// as it grows at either end and keeps the image on show. Pops with the image to locate in the chat, or nothing.
class ImageGalleryPage final : public ui::Page {
public:
    using ImageAction = std::function<Task<>(KivMessage)>;

    struct Options {
        KivMessage initialMessage;
        /// Missing actions are not offered.
        ImageAction onSaveImage;
        ImageAction onForwardImage;
        /// The conversation's own view, which the all-images page speaks for while it loads older history.
        QPointer<QWidget> chatView;
    };

    ImageGalleryPage(ChatController& controller, Options options);

    [[nodiscard]] QList<KivMessage> images() const;
    [[nodiscard]] KivMessage current() const;
    /// Shows the image, when it is in the list.
    void jumpToImage(const KivMessage& message);

private:
    void opened() override;
    void sync() override;
    void keyPressEvent(QKeyEvent* event) override;

    void _showIndex(int index);
    void _step(int step);
    Task<> _openAllImages();
    Task<> _showImageActions(KivMessage message);
    void _showImage();

    ChatController& _controller;
    Options _options;
    /// The image on show, which stays on show while the history changes around it.
    KivMessage _shown;
    ui::State<int> _currentIndex{this};
    ThumbnailStrip* _strip;
    ZoomableImage* _page;
};

/// Every image of the conversation in a grid, loading older history as it nears its end. Pops with the chosen
/// image, to show in the viewer or, after a long press, to locate in the chat.
class AllChatImagesPage final : public ui::Page {
public:
    struct Result {
        KivMessage message;
        bool locate = false;
    };

    explicit AllChatImagesPage(ChatController& controller);

private:
    void keyPressEvent(QKeyEvent* event) override;
    void _loadMoreNearEnd();

    ChatController& _controller;
};

} // namespace quorvia
