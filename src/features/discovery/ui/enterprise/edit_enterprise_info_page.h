/*
 * Keeps the state of a profile form between edits: two text fields own the typed name and
 * introduction, while the logo, the pictures and the saving flag sit in ui::State members tied to
 * the page.
 */
#pragma once

#include "features/discovery/ui/enterprise/enterprise_picture.h"
#include "shared/components/kit/kit.h"

#include <QList>

namespace quorvia {

class KivAppState;

/// Edits the enterprise's name, logo, introduction and pictures. Its opener checks that the user may.
class EditEnterpriseInfoPage : public ui::Page {
public:
    explicit EditEnterpriseInfoPage(KivAppState& appState);

private:
    [[nodiscard]] QWidget* _buildLogo();
    [[nodiscard]] QWidget* _buildPictures();
    [[nodiscard]] QWidget* _buildThumbnail(const EnterprisePicture& picture);
    Task<> _pickLogo();
    Task<> _addPictures();
    Task<> _save();

    // Held by reference, so the app state must outlive the page.
    KivAppState& _appState;
    ui::State<EnterprisePicture> _logo{this};
    ui::State<QList<EnterprisePicture>> _pictures{this};
    ui::State<bool> _saving{this};
    ui::TextField* _name = ui::textField({.label = u"企业名称"_s, .maxLength = 40});
    ui::TextField* _introduction =
        ui::textField({.label = u"企业介绍"_s, .minLines = 4, .maxLines = 8, .maxLength = 500});
};

} // namespace quorvia
