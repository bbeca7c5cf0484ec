// TForm3: the rotation window.
#pragma once

#include "ui/Form.h"

namespace quorvel {

class TForm3 : public ui::Form {
    Q_OBJECT
public:
    TForm3();
};

} // namespace quorvel
