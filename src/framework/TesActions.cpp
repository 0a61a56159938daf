#include "framework/TesActions.h"

void BindStandInActions(QObject* AMain, std::initializer_list<std::pair<const char*, QAction*>> ABindings)
{
    if (!AMain)
        return;
    for (const auto& [name, own] : ABindings) {
        QAction* stand = AMain->findChild<QAction*>(QString::fromLatin1(name));
        if (!stand || !own)
            continue;
        QAction* mine = own;
        auto follow = [stand, mine] {
            stand->setEnabled(mine->isEnabled());
            stand->setCheckable(mine->isCheckable());
            stand->setChecked(mine->isChecked());
        };
        follow();
        QObject::connect(mine, &QAction::changed, stand, follow);
        QObject::connect(stand, &QAction::triggered, mine, [mine, follow] {
            mine->trigger();
            follow();
        });
    }
}
