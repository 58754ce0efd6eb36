/*
 * Builds the shared store on the first call and returns that same object afterwards.
 */
#include "fc.h"

FC &FC::instance() {
    static FC store;
    return store;
}
