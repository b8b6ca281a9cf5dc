/*
 * Builds the menu table from the resource menu on the first call and returns that same table
 * afterwards; its captions and keys are views, so the resource texts must outlive it.
 */
#include "platform/qt/menu102.h"

#include "platform/res/res.h"

const std::vector<MenuGroup102>& menu102() {
    static const std::vector<MenuGroup102> menu = [] {
        std::vector<MenuGroup102> m;
        for (const ResMenu& group : res_menu_102()) {
            MenuGroup102 g{group.caption, {}};
            for (const ResMenuItem& item : group.items) g.items.push_back({item.id, item.caption, item.key});
            m.push_back(std::move(g));
        }
        return m;
    }();
    return menu;
}

std::string_view string4000() { return res_string(res_program_title); }
