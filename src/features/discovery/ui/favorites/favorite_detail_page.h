#pragma once

#include "features/discovery/ui/favorites/favorite_rules.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// One favorite, shown by its kind. Voice and video go to the system's player.
class FavoriteDetailPage : public ui::Page {
public:
    FavoriteDetailPage(const KivFavorite& favorite, const AddressResolver& resolve);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QWidget* _buildContent(const KivMessage& message, const AddressResolver& resolve);
    [[nodiscard]] QWidget* _buildImage(const QString& localPath, const QString& url);
    [[nodiscard]] QWidget* _buildVideo(const QString& target);
    [[nodiscard]] QWidget* _buildVoice(const QString& target);
    Task<> _play(QString target, QString failurePrefix);

    /// Null unless the favorite is an image.
    QWidget* _imageBox = nullptr;
};

} // namespace quorvia
