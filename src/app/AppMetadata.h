#pragma once

#include "platform/Bundle.h"

#include <QString>

namespace vantermoor {

// The product's version and build, read anew from the bundle's information dictionary on every
// access: the version page, the settings sidebar's footer and the diagnostics report all show
// what the bundle says now.
namespace AppMetadata {

// "CFBundleShortVersionString" when it is a string, otherwise "0.7.0".
QString version(platform::Bundle &bundle);
// "CFBundleVersion" when it is a string, otherwise "21".
QString build(platform::Bundle &bundle);

} // namespace AppMetadata

} // namespace vantermoor
