#pragma once

// FileError lives with the other errors of the page generation.
#include "pagegen/errors.h"
