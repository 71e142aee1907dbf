// A library of tags only (the files need not exist) in the data folder the environment names:
// N songs in 30 genres, five albums an artist, ten songs an album.
#pragma once

void makeGeneratedLibrary(int songs);
