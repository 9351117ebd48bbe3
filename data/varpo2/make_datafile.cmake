# Builds varpo2.dat with the library's datafile utility, run as
#   cmake -DDAT=dat -DWORK=dir -DOUT=file.dat -DBITMAPS=a.bmp,b.bmp,...
#         -DPALETTE=palette.bmp [-DCOMPARE=other.dat] -P make_datafile.cmake
# The pictures and the palette are in WORK and named by the object index
# first ("i00_ammo.bmp" becomes object I00_AMMO_BMP), so the utility's sort
# by name (-n1) puts every object at its index. -s1 strips the grabber's
# source paths and dates, -c0 stores without compression, -bpp 8 keeps
# the pictures at 8 bits a pixel.
#
# The utility leaves the unused fourth byte of each palette entry as the
# allocator handed it over; MALLOC_PERTURB_=255 makes the allocator hand
# over zeroed memory, so the same sources always give the same bytes.
#
# With COMPARE the file is built at OUT and must equal COMPARE byte for byte.

foreach(var DAT WORK OUT BITMAPS PALETTE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_datafile.cmake: ${var} is not set")
  endif()
endforeach()

string(REPLACE "," ";" BITMAPS "${BITMAPS}")
file(REMOVE "${OUT}")
set(dat_env ${CMAKE_COMMAND} -E env MALLOC_PERTURB_=255)
execute_process(
  COMMAND ${dat_env} ${DAT} -c0 -s1 -n1 -bpp 8 -t BMP -a "${OUT}" ${BITMAPS}
  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed OUTPUT_QUIET)
if(NOT failed)
  execute_process(
    COMMAND ${dat_env} ${DAT} -c0 -s1 -n1 -t PAL -a "${OUT}" ${PALETTE}
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed OUTPUT_QUIET)
endif()
if(failed)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "dat failed making ${OUT}")
endif()

if(DEFINED COMPARE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}" "${COMPARE}"
                  RESULT_VARIABLE differ)
  file(REMOVE "${OUT}")
  if(differ)
    message(FATAL_ERROR "a second build of the datafile differs from ${COMPARE}")
  endif()
  message(STATUS "the datafile built again is the same, byte for byte")
endif()
