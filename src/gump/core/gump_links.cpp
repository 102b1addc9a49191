/*
 * Holds the one link table, empty until modules set its entries.
 */
#include "gump/core/gump_links.h"

GumpLinks& gumpLinks()
{
    static GumpLinks links;
    return links;
}
