#pragma once

#include "shared/components/form/kiv_text_field.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

struct RegistrationIdentityResult {
    QString realName;
    QString idNumber;
};

/// Asks for the legal name and the ID number, and pops with a `RegistrationIdentityResult`. Sends and stores nothing.
class RegistrationIdentityPage final : public ui::Page {
    Q_OBJECT

public:
    RegistrationIdentityPage(const QString& phone, const RegistrationIdentityResult& earlier);

private:
    [[nodiscard]] RegistrationIdentityResult _result() const;

    KivTextField* _realName;
    KivTextField* _idNumber;
};

} // namespace quorvia
