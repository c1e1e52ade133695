#include "dialogs/DialogBTInfo.h"
