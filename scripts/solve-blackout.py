#!/usr/bin/env python3
"""Solves the About box's sliding-block puzzle from its opening layout by breadth-first search
over one-cell moves, and prints the pointer actions that play the solution on the board whose
top-left corner is at screen point X Y, one a line:

    press PX PY            a press that moves the block at once
    drag PX PY DX DY       a press, a motion by (DX, DY) and a release

A press moves a block at once when one way is free, or two and the press's place (which part
of the block, or which corner it is nearer) picks one; with three or four free ways the motion
after the press decides.

    scripts/solve-blackout.py X Y
"""

import sys
from collections import deque
from functools import lru_cache

COLUMNS, ROWS, CELL, GAP = 4, 5, 40, 5
PITCH = CELL + GAP
BLACK, EXIT = 1, (1, 3)
# height, width, column, row
START = [(2, 1, 0, 0), (2, 2, 1, 0), (2, 1, 3, 0), (2, 1, 0, 2), (1, 2, 1, 2),
         (2, 1, 3, 2), (1, 1, 1, 3), (1, 1, 2, 3), (1, 1, 0, 4), (1, 1, 3, 4)]
DIRS = {"left": (-1, 0), "right": (1, 0), "down": (0, 1), "up": (0, -1)}


@lru_cache(maxsize=None)
def cells(block):
    h, w, c, r = block
    return frozenset((c + i, r + j) for i in range(w) for j in range(h))


def owners(blocks):
    """Which block covers each covered cell."""
    return {cell: i for i, b in enumerate(blocks) for cell in cells(b)}


def free(blocks, index, d, owner=None):
    """Whether the block can move one cell that way (owner: the blocks' owners(), when the
    caller has it)."""
    if owner is None:
        owner = owners(blocks)
    dc, dr = DIRS[d]
    h, w, c, r = blocks[index]
    moved = cells((h, w, c + dc, r + dr))
    if any(not (0 <= x < COLUMNS and 0 <= y < ROWS) for x, y in moved):
        return False
    return all(owner.get(cell, index) == index for cell in moved)


def key(blocks):
    # Blocks of one shape are alike: the black block keeps its own place in the key.
    return (blocks[BLACK],) + tuple(sorted(b for i, b in enumerate(blocks) if i != BLACK))


def solve():
    start = tuple(START)
    seen = {key(start): None}
    queue = deque([start])
    parents = {start: None}
    while queue:
        state = queue.popleft()
        if state[BLACK][2:] == EXIT:
            path = []
            while parents[state] is not None:
                state, move = parents[state]
                path.append(move)
            return list(reversed(path)), start
        owner = owners(state)
        for i in range(len(state)):
            for d, (dc, dr) in DIRS.items():
                if not free(state, i, d, owner):
                    continue
                h, w, c, r = state[i]
                nxt = state[:i] + ((h, w, c + dc, r + dr),) + state[i + 1:]
                k = key(nxt)
                if k in seen:
                    continue
                seen[k] = True
                parents[nxt] = (state, (i, d))
                queue.append(nxt)
    sys.exit("no solution")


def rect(block):
    h, w, c, r = block
    left, top = c * PITCH + GAP, r * PITCH + GAP
    return left, top, left + w * CELL + (w - 1) * GAP, top + h * CELL + (h - 1) * GAP


def action(blocks, index, d, ox, oy):
    left, top, right, bottom = rect(blocks[index])
    ways = {w for w in DIRS if free(blocks, index, w)}
    inset = 4
    corner = {"tl": (left + inset, top + inset), "tr": (right - inset, top + inset),
              "bl": (left + inset, bottom - inset), "br": (right - inset, bottom - inset)}
    centre = ((left + right) // 2, (top + bottom) // 2)
    if len(ways) == 1:
        x, y = centre
        return f"press {ox + x} {oy + y}"
    if len(ways) == 2:
        pick = {
            frozenset({"left", "right"}): {"right": "tl", "left": "tr"},
            frozenset({"down", "up"}): {"down": "tl", "up": "bl"},
            frozenset({"right", "down"}): {"down": "tr", "right": "bl"},
            frozenset({"left", "down"}): {"down": "tl", "left": "br"},
            frozenset({"right", "up"}): {"right": "tl", "up": "br"},
            frozenset({"left", "up"}): {"left": "tr", "up": "bl"},
        }[frozenset(ways)]
        x, y = corner[pick[d]]
        return f"press {ox + x} {oy + y}"
    dc, dr = DIRS[d]
    x, y = centre
    return f"drag {ox + x} {oy + y} {dc * 12} {dr * 12}"


def main():
    ox, oy = int(sys.argv[1]), int(sys.argv[2])
    moves, state = solve()
    blocks = list(state)
    for index, d in moves:
        print(action(blocks, index, d, ox, oy))
        h, w, c, r = blocks[index]
        dc, dr = DIRS[d]
        blocks[index] = (h, w, c + dc, r + dr)


main()
