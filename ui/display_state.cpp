#include "ui/display_state.h"

namespace lunivar::ui {

TDisplayState DisplayState;

} // namespace lunivar::ui
