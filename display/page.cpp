// Placeholder translation unit so the display library links before its renderers exist.
#include "display/page.h"
