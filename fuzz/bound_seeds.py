#!/usr/bin/env python3
"""Writes the seeds of fuzz_world_messages that bring a bound to one below its limit (and, where
something in use can be the oldest, the ones that then cross it with that thing as the oldest), so
that the fuzzer's mutations reach each bound and what lies past it; and the seeds of a window whose
object takes another serial while the window is open (a mobile's death gives it the dead bit, a
second 0x1B gives the player another), after which the window goes and then the object (at the
input's end the target gives back every window, then makes its changed world again).

    python3 fuzz/bound_seeds.py        # rewrites fuzz/corpus/world_messages/bound_* and serial_*

The seeds are committed files; run this again after changing it. The target's world (see
fuzz/world_messages.cpp): the player 0x11 at (1000, 1000), the chest 0x40000010 (graphic 0x0E75, a
container) beside it, the guard 0x55 (a mobile), graphics 0x0E75 and 0x0E76 containers. The first
two bytes: no Huffman coding, whole messages in one piece; bits 3-7 of the first (r) repeat the last
message r x r times.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "world_messages")

PLAYER_X, PLAYER_Y = 1000, 1000
CHEST = 0x40000010
GUARD = 0x55
CONTAINER_GRAPHIC = 0x0E76

# The bounds as the client has them.
MOST_CONTAINER_WINDOWS = 16  # CContainerGump::kMostOpen
MOST_EFFECTS = 128           # EffectManager::kMostEffects
MOST_DEATHS = 64             # CObjectManager::kMostDeaths
MOST_PAPERDOLLS = 4          # CPaperdollGump::kMostOpen
MOST_TRADES = 3              # CTradeGump::kMostOpen
MOST_PLAIN_WINDOWS = 4       # the plain windows without an object of 0x24
MOST_TIPS = 3                # the tip and notice windows of 0xA6


def variable(message_id, body):
    return struct.pack(">BH", message_id, 3 + len(body)) + body


def world_item(serial, graphic, x, y, z=0):  # 0x1A
    return variable(0x1A, struct.pack(">IHHHb", serial, graphic, x, y, z))


def contained_item(serial, graphic, container, x=20, y=20):  # 0x25
    return struct.pack(">BIHBHHHIH", 0x25, serial, graphic, 0, 1, x, y, container, 0)


def open_container(serial, gump=0x3C):  # 0x24
    return struct.pack(">BIH", 0x24, serial, gump)


def mobile_incoming(serial, x, y, body=400):  # 0x78, nothing worn
    return variable(0x78, struct.pack(">IHHHbBHBB", serial, body, x, y, 0, 2, 0, 0, 1) + struct.pack(">I", 0))


def effect(kind, graphic, sx, sy, tx, ty, speed, duration, explode=0):  # 0x70
    return struct.pack(">BBIIHHHbHHb6B", 0x70, kind, 0, 0, graphic, sx, sy, 0, tx, ty, 0,
                       speed, duration, 0, 0, 0, explode)


def sequence(repeats):  # 0x7B
    return struct.pack(">BB", 0x7B, repeats)


def death(mobile, corpse):  # 0xAF
    return struct.pack(">BIII", 0xAF, mobile, corpse, 0)


def paperdoll(serial, name):  # 0x88
    return struct.pack(">BI60sB", 0x88, serial, name.encode(), 0)


def trade(partner, own, theirs):  # 0x6F action 0, no name
    return variable(0x6F, struct.pack(">BIIIB", 0, partner, own, theirs, 0))


def trade_close(own):  # 0x6F action 1
    return variable(0x6F, struct.pack(">BIII", 1, own, 0, 0))


def board_open(board, name):  # 0x71 sub-command 0: the board's window
    return variable(0x71, struct.pack(">BI", 0, board) + name.encode() + b"\0")


def character_confirmed(serial, x, y):  # 0x1B: the world entry, under `serial`
    return struct.pack(">BIIHHHHBBIHHHH6x", 0x1B, serial, 0, 400, x, y, 0, 2, 0, 0, 0, 0, 6144, 4096)


def tip(number, text):  # 0xA6 kind 0
    data = text.encode()
    return variable(0xA6, struct.pack(">BIH", 0, number, len(data)) + data)


def seed(messages, repeats=0):
    return bytes([repeats << 3, 0x3F]) + b"".join(messages)


def near(i):
    return PLAYER_X + 2 + i % 6, PLAYER_Y + 2 + i // 6 % 6


def containers(crossing):
    """A bag in the chest holds a pouch; the chest's window opens first, then the bag's, then others
    up to one below the bound; then the pouch opens (and, crossing, one more other first, so that
    the pouch's window crosses the bound with the chest's as the oldest)."""
    bag, pouch, first = 0x40000100, 0x40000101, 0x40000110
    others = MOST_CONTAINER_WINDOWS - 2 - 1 + (1 if crossing else 0)
    m = [contained_item(bag, CONTAINER_GRAPHIC, CHEST), contained_item(pouch, CONTAINER_GRAPHIC, bag)]
    m += [world_item(first + i, CONTAINER_GRAPHIC, *near(i)) for i in range(others)]
    m += [open_container(CHEST), open_container(bag)]
    m += [open_container(first + i) for i in range(others)]
    m += [open_container(pouch)]
    return seed(m)


def long_effects(count):
    return [effect(2, 0x36D4, PLAYER_X + 2, PLAYER_Y, 0, 0, 1, 255) for _ in range(count)]


def effects_missile(crossing):
    """An exploding missile, then long fixed effects up to one below the bound (crossing: up to the
    bound, so that the explosion of the arriving missile crosses it with the missile the oldest)."""
    missile = effect(0, 0x36D4, PLAYER_X, PLAYER_Y, PLAYER_X + 1, PLAYER_Y, 10, 0, explode=1)
    return seed([missile] + long_effects(MOST_EFFECTS - 1 - (0 if crossing else 1)))


def effects_sequence():
    """A sequence of a short effect and a long one, then long effects up to the bound: the short one
    ends at its first update and its sequence makes the next effect as it goes."""
    m = [sequence(0), effect(2, 0x36D4, PLAYER_X + 2, PLAYER_Y, 0, 0, 1, 1),
         effect(2, 0x36D4, PLAYER_X + 2, PLAYER_Y, 0, 0, 1, 255), sequence(1)]
    return seed(m + long_effects(MOST_EFFECTS - 1))


def deaths(crossing):
    """Mobiles die without their corpses up to one below the bound (crossing: up to it), the first of
    them first; then the first dies again."""
    first, corpses = 0x00000700, 0x40000700
    count = MOST_DEATHS - (0 if crossing else 1)
    m = [mobile_incoming(first + i, *near(i)) for i in range(count)]
    m += [death(first + i, corpses + i) for i in range(count)]
    m += [death(first | 0x80000000, corpses + 0x100)]
    return seed(m)


# The bounds without anything in use: windows up to one below the bound, then the last message opens
# one more (a mutation of the first byte repeats it, of its serial makes it another).


def paperdolls():
    first = 0x00000800
    m = [mobile_incoming(first + i, *near(i)) for i in range(MOST_PAPERDOLLS)]
    m += [paperdoll(first + i, "Someone") for i in range(MOST_PAPERDOLLS)]
    return seed(m)


def trades():
    first, boxes = 0x00000900, 0x40000900
    m = [mobile_incoming(first + i, *near(i)) for i in range(MOST_TRADES)]
    m += [contained_item(boxes + i, CONTAINER_GRAPHIC, 0x11) for i in range(2 * MOST_TRADES)]
    m += [trade(first + i, boxes + 2 * i, boxes + 2 * i + 1) for i in range(MOST_TRADES)]
    return seed(m)


def plain_windows():
    return seed([open_container(0xFFFFFFFF, 500) for _ in range(MOST_PLAIN_WINDOWS)])


def tips():
    return seed([tip(10 + i, "A tip") for i in range(MOST_TIPS)])


# A window whose object takes another serial while it is open.
PLAYER = 0x11
BOXES = 0x40000A00


def trade_boxes():
    return [contained_item(BOXES, CONTAINER_GRAPHIC, PLAYER), contained_item(BOXES + 1, CONTAINER_GRAPHIC, PLAYER)]


def trade_dead_partner(pushed_out):
    """The guard trades with the player and dies; the server closes the trade (pushed out: trades
    with others cross the trades' bound with the dead partner's as the oldest)."""
    m = trade_boxes() + [trade(GUARD, BOXES, BOXES + 1), death(GUARD, 0x40000A10)]
    if not pushed_out:
        return seed(m + [trade_close(BOXES)])
    first, boxes = 0x00000A00, 0x40000A20
    m += [mobile_incoming(first + i, *near(i)) for i in range(MOST_TRADES)]
    m += [contained_item(boxes + i, CONTAINER_GRAPHIC, PLAYER) for i in range(2 * MOST_TRADES)]
    m += [trade(first + i, boxes + 2 * i, boxes + 2 * i + 1) for i in range(MOST_TRADES)]
    return seed(m)


def trade_player_new_serial():
    """The player trades with itself, and a second world entry gives the player another serial."""
    return seed(trade_boxes() + [trade(PLAYER, BOXES, BOXES + 1), character_confirmed(0x12, PLAYER_X, PLAYER_Y)])


def board_dead_mobile():
    """The guard is shown as a bulletin board and dies."""
    return seed([board_open(GUARD, "A board"), death(GUARD, 0x40000A10)])


SEEDS = {
    "bound_containers_below": containers(False),
    "bound_containers_holders_oldest": containers(True),
    "bound_effects_below": effects_missile(False),
    "bound_effects_missile_oldest": effects_missile(True),
    "bound_effects_sequence_oldest": effects_sequence(),
    "bound_deaths_below": deaths(False),
    "bound_deaths_dying_oldest": deaths(True),
    "bound_paperdolls_below": paperdolls(),
    "bound_trades_below": trades(),
    "bound_plain_windows_below": plain_windows(),
    "bound_tips_below": tips(),
    "bound_trades_dead_partner_oldest": trade_dead_partner(True),
    "serial_trade_dead_partner_closed": trade_dead_partner(False),
    "serial_trade_player_new_serial": trade_player_new_serial(),
    "serial_board_dead_mobile": board_dead_mobile(),
}


def main():
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
