#pragma once

#include "core/settings/LabelSize.h"

#include <string>
#include <vector>

namespace dotwren {

// A named paper size in PDF points with the key the PPD lists it under.
struct Media {
    std::string key;
    std::string name;
    double w = 0;
    double h = 0;

    static Media millimeters(double w, double h, const std::string& suffix = "");
    static Media inches(double w, double h);

    LabelSize mm() const;
};

// The twelve label sizes of the menus, the setup assistant and the PPD, in their order.
const std::vector<Media>& labelMedia();

// The menus' form of a medium's name: "100x150 mm" becomes "100 × 150 mm".
std::string displayName(const Media& media);

} // namespace dotwren
