# Writes the desktop entry of the program installed in PREFIX.
#   cmake -DTEMPLATE=quillbar.desktop.in -DPREFIX=/install/dir -DOUTPUT=file -P WriteDesktopEntry.cmake
# Exec names the program by its full path, quoted by the desktop entry
# rules, so a folder with blanks or special characters still starts.
function(qb_quote_exec_argument path out)
    string(REPLACE "\\" "\\\\" q "${path}")
    string(REPLACE "\"" "\\\"" q "${q}")
    string(REPLACE "`" "\\`" q "${q}")
    string(REPLACE "$" "\\$" q "${q}")
    # The file's string escaping comes on top of the Exec quoting.
    string(REPLACE "\\" "\\\\" q "${q}")
    string(REPLACE "%" "%%" q "${q}")
    set(${out} "\"${q}\"" PARENT_SCOPE)
endfunction()

function(qb_write_desktop_entry template prefix output)
    qb_quote_exec_argument("${prefix}/quillbar" QB_EXEC)
    set(QB_ICON "${prefix}/quillbar.svg")
    configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND TEMPLATE)
    qb_write_desktop_entry("${TEMPLATE}" "${PREFIX}" "${OUTPUT}")
endif()
