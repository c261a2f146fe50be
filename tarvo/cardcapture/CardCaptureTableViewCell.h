#pragma once

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/TableViewCell.h"

namespace tarvo {

// The fonts, sizes and colours of the platform's value cells, per cell style (0 default, 1 value 1,
// 2 value 2, 3 subtitle), so the entry form's fields look like the platform's own. Class methods only.
class CardCaptureTableViewCell {
  public:
    CardCaptureTableViewCell() = delete;

    static constexpr long defaultCellStyle = 2;

    static double defaultTextLabelFontSizeForCellStyle(long cellStyle);
    static double defaultDetailTextLabelFontSizeForCellStyle(long cellStyle);
    static ui::Color defaultTextLabelColorForCellStyle(long cellStyle);
    static ui::Color defaultDetailTextLabelColorForCellStyle(long cellStyle);
    // The system font of the size below system version 7; from 7 on the preferred body font (the size
    // is then ignored).
    static ui::Font defaultTextLabelFontForCellStyle(long cellStyle, double fontSize);
    static ui::Font defaultDetailTextLabelFontForCellStyle(long cellStyle, double fontSize);
    static ui::Font defaultTextLabelFontForCellStyle(long cellStyle);
    static ui::Font defaultDetailTextLabelFontForCellStyle(long cellStyle);
};

}  // namespace tarvo
