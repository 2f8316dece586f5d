/*
 * Hands the engine a table of keys and button names; Escape stands twice because its button
 * differs by screen.
 */
#include "Shortcuts.h"

#include "host/Engine.h"

void Shortcuts::awake() {
    using qf::Key;
    static constexpr qf::KeyShortcuts::Binding kKeys[] = {
        {Key::U, "Undo"}, {Key::CtrlZ, "Undo"}, {Key::ShiftU, "Redo"},      {Key::CtrlY, "Redo"},
        {Key::H, "Hint"}, {Key::R, "Restart"},  {Key::Escape, "LevelMenu"}, {Key::Escape, "Back"},
    };
    engine().shortcuts().set(kKeys);
}
