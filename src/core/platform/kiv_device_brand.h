#pragma once

#include "base/task.h"

#include <QString>

namespace quorvia {

enum class KivDeviceBrand { huawei, honor, xiaomi, oppo, vivo, meizu, apple, unknown };

struct KivDeviceBrandInfo {
    KivDeviceBrand brand = KivDeviceBrand::unknown;
    QString manufacturer;
    QString model;
};

class KivDeviceBrandDetector {
public:
    KivDeviceBrandDetector() = delete;

    /// A desktop computer belongs to none of the phone makers, so its brand is `unknown`.
    static Task<KivDeviceBrandInfo> current() { return Task<KivDeviceBrandInfo>::ready(); }
};

} // namespace quorvia
