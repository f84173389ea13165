#pragma once

#include "features/chat/data/im/im_packet.h"
#include "features/chat/data/store/store_types.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/policy/feature_flags.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvia {

/// What the server answered to a history request.
struct HistoryPage {
    /// A delete, a recall or an edit since the revision that the request named.
    struct Operation {
        QStringList ids;
        MessageTombstone tombstone;
    };

    QString chatKey;
    /// Oldest first.
    Json::Array rows;
    /// None when the answer does not say.
    std::optional<bool> forward;
    QString cacheEpoch;
    QString revision;
    QString serverLastMid;
    bool resyncRequired = false;
    bool isLastPage = false;
    bool hasMoreNewer = false;
    QString nextAfterMid;
    QList<Operation> operations;

    [[nodiscard]] static HistoryPage fromPacket(const ImPacket& packet, const QString& ownUid,
                                                const FeatureFlags& flags);
    [[nodiscard]] bool belongsTo(const KivChat& chat) const;
};

} // namespace quorvia
