#include "ui/tiles/ActionGlyph.h"
