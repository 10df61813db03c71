# The fuzz targets, read by the clang build (tests/fuzz/CMakeLists.txt) and by the main build,
# which runs each for a few seconds under the label "fuzz". A target <name> is <name>_fuzz.cpp
# here, its seed inputs are in <name>/ and its dictionary, when it has one, is <name>.dict.
set(VARNOK_FUZZ_TARGETS
    catalogue # catalogue files, line by line as mod records
    text_file # the decoding of every line file, and writing it back
    server_settings # Setting_Server.txt
    server_config # default.gcf and its field scrambler
    settings # Settings.txt and varnok.ini
    language # language files against the language keys
    options # option definitions and the player's choice files
    ftp_listing # MLSD and LIST replies
    archive # ZIP archives, listed and extracted
    safe_path # relative paths from the server and from files
    archive_layout # what a mod archive and the preview archive may hold
    manifest # the signed description of a program update
    catalogue_index # the signed index of the server tree
)
