// TForm4: the zoom window.
#pragma once

#include "ui/Form.h"

namespace quorvel {

class TForm4 : public ui::Form {
    Q_OBJECT
public:
    TForm4();
};

} // namespace quorvel
