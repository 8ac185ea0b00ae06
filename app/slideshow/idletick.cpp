#include "leadingnumber.h"
#include "numbertext.h"
#include "slideshow.h"
#include "strictnumber.h"

#include <QLabel>
#include <cmath>

namespace zolvek::slideshow {

void idleTick(QLabel* basla, QWidget* slaytframe) {
    // Count up. A caption too large to count on is left as it is.
    const double counted = leadingNumber(basla->text()) + 1;
    if (std::isfinite(counted))
        basla->setText(numberText(counted));

    // Show the slideshow above 10 idle ticks; a caption that cannot be read shows it too.
    const std::optional<double> idle = strictNumber(basla->text());
    slaytframe->setVisible(!idle || *idle > 10);
}

} // namespace zolvek::slideshow
