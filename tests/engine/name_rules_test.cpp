#include "engine/name_rules.h"

#include <gtest/gtest.h>
