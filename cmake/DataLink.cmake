# kx_link_data(<folder>): a link named "data" in the folder that leads to the
# project's data tree. It is written relative to the folder, so that a copy
# or a move of the project with its build folder reaches the copy's own
# data, not the folder it was configured in. A link left by an older
# configure (absolute, or to another place) is replaced; anything else of
# that name is left alone, with a warning.
function(kx_link_data folder)
  set(link ${folder}/data)
  file(RELATIVE_PATH target ${folder} ${CMAKE_SOURCE_DIR}/data)
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(current STREQUAL target)
      return()
    endif()
    file(REMOVE ${link})
  elseif(EXISTS ${link})
    message(WARNING "${link} is not a link to the data tree; it is left as it is")
    return()
  endif()
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()
