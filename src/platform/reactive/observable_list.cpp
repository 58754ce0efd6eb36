#include "observable_list.h"
