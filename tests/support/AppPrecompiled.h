// What the desktop application's tests read: the application's toolkit headers and GoogleTest.
#pragma once

#include "app/Precompiled.h"

#include <gtest/gtest.h>
