! Reference table for the I/O layer's formatter and list-directed reader,
! produced by the Fortran run-time itself.
!
!   gfortran -O0 io_reference.f90 -o io_reference
!   ./io_reference list_cases.txt > ../fixtures/io/gfortran_reference.txt
!
! Lines of the table:
!   FMT <descriptor> <kind> <hex bits of the value> [<field written>]
!   INT <descriptor> <value> [<field written>]
!   TXT <descriptor> [<text>] [<field written>]
!   LIST <types> <record count>      followed by the records, then
!   => <values after the read> | NEXT [<next record>]   (or EOF / ERR)
! Values after a list read: integers in decimal, reals as hex bits; items
! that start as -999 and still hold it were left unchanged.
program io_reference
  implicit none
  integer, parameter :: ndesc = 39
  character(len=10), parameter :: descs(ndesc) = [character(len=10) :: &
       'F8.3', 'F6.3', 'F5.2', 'F4.1', 'F3.1', 'F2.1', 'F3.0', 'F1.0', 'F10.4', 'F12.6', &
       'F15.4', 'F8.2', 'F7.2', 'F10.3', 'F20.10', 'F6.0', 'F0.3', 'E10.3', 'E9.3', 'E8.3', &
       'E13.4', 'E12.5', 'E15.7', 'E10.3E3', 'E11.4E1', '1PE13.4', '1PE10.3', '1PE12.5', '1PE9.3', '1PE11.4E3', &
       'G12.5', 'G10.3', 'G15.7', 'G9.2', 'G11.4', 'E7.1', 'G6.3', 'G4.2', 'G3.1']
  integer, parameter :: nidesc = 10
  character(len=6), parameter :: idescs(nidesc) = [character(len=6) :: &
       'I1', 'I2', 'I3', 'I5', 'I10', 'I5.3', 'I3.0', 'I1.0', 'I0', 'I6.6']
  integer, parameter :: nint_values = 16
  integer, parameter :: int_values(nint_values) = [0, 1, -1, 7, -7, 42, -42, 999, -999, 1000, &
       12345, -12345, 2147483647, -2147483647 - 1, 99999, -9999]
  real(8) :: values(400)
  integer :: nvalues, i, k
  integer(8) :: seed
  real(8) :: zero8, m
  character(len=256) :: casefile

  zero8 = 0d0
  nvalues = 0
  call add(0d0); call add(-zero8); call add(1d0); call add(-1d0)
  call add(0.5d0); call add(-0.5d0); call add(0.05d0); call add(0.15d0); call add(0.25d0)
  call add(0.35d0); call add(1.005d0); call add(2.675d0); call add(1d-5); call add(-1d-5)
  call add(-4d-4); call add(-5d-4); call add(-6d-4); call add(-0.04d0); call add(-0.05d0)
  call add(9.9995d0); call add(99.995d0); call add(999.95d0); call add(0.1d0); call add(0.2d0)
  call add(1d0/3d0); call add(-2d0/3d0); call add(3.14159274d0); call add(1234.5678d0)
  call add(-1234.5678d0); call add(1d6); call add(9999999d0); call add(1d7); call add(1d10)
  call add(1.234568d10); call add(1d20); call add(1d-20); call add(1d38); call add(1d-38)
  call add(1.4d-45); call add(1d99); call add(1d100); call add(1d-99); call add(1d-100)
  call add(1d300); call add(-1d300); call add(1d-300); call add(123456789d0); call add(0.999999d0)
  call add(0.99995d0); call add(-0.99995d0); call add(9.5d0); call add(10.5d0)
  call add(0.0999999d0); call add(0.09995d0); call add(99999.5d0); call add(-99999.5d0)
  call add(huge(1.0)*1d0); call add(tiny(1.0)*1d0)
  call add(ieee_nan()); call add(ieee_inf(1d0)); call add(ieee_inf(-1d0))
  ! Exact binary ties at one to four decimals.
  do k = 1, 40
     call add(k / 8d0)
     call add(-k / 16d0)
  end do
  do k = 0, 10
     call add(k + 0.5d0)
  end do
  ! Pseudo-random values over twenty-five decades (a fixed linear congruence).
  seed = 12345
  do k = 1, 40
     seed = mod(seed * 1103515245_8 + 12345_8, 2147483648_8)
     m = 1d0 + 9d0 * dble(seed) / 2147483648d0
     seed = mod(seed * 1103515245_8 + 12345_8, 2147483648_8)
     m = m * 10d0 ** (mod(seed, 25_8) - 12)
     if (mod(k, 2) == 0) m = -m
     call add(m)
  end do

  do i = 1, nvalues
     do k = 1, ndesc
        call fmt8(values(i), trim(descs(k)))
        ! The single-precision rows: the same run-time path, for the values
        ! that single precision holds differently (the first sixty).
        if (i <= 60) call fmt4(real(values(i), 4), trim(descs(k)))
     end do
  end do
  do i = 1, nint_values
     do k = 1, nidesc
        call fmti(int_values(i), trim(idescs(k)))
     end do
  end do
  call g_bounds()
  call fmta('abc', 'A5'); call fmta('abcdefgh', 'A5'); call fmta('abcde', 'A5'); call fmta('', 'A3')
  call fmta(' x ', 'A1'); call fmta(' x ', 'A6')

  call get_command_argument(1, casefile)
  call list_cases(trim(casefile))

contains

  ! Values at and next to the decade bounds of the G descriptors,
  ! 10**k (1 - 0.5/10**d), formed in single and in double precision.
  subroutine g_bounds()
    integer, parameter :: nd = 5
    integer, parameter :: gd(nd) = [2, 3, 4, 5, 7]
    character(len=10), parameter :: gdesc(nd) = [character(len=10) :: 'G9.2', 'G10.3', 'G11.4', 'G12.5', 'G15.7']
    integer :: a, kk, s
    real(8) :: b8
    real(4) :: b4
    do a = 1, nd
       do kk = -2, gd(a)
          b8 = 10d0**kk * (1d0 - 0.5d0 / 10d0**gd(a))
          b4 = 10.0**kk * (1.0 - 0.5 / 10.0**gd(a))
          do s = 1, nd
             call fmt8(b8, trim(gdesc(s)))
             call fmt8(nearest(b8, 1d0), trim(gdesc(s)))
             call fmt8(nearest(b8, -1d0), trim(gdesc(s)))
             call fmt4(b4, trim(gdesc(s)))
             call fmt4(nearest(b4, 1.0), trim(gdesc(s)))
             call fmt4(nearest(b4, -1.0), trim(gdesc(s)))
          end do
       end do
    end do
  end subroutine

  subroutine add(v)
    real(8), intent(in) :: v
    nvalues = nvalues + 1
    values(nvalues) = v
  end subroutine

  function ieee_nan() result(r)
    real(8) :: r
    r = transfer(int(z'7FF8000000000000', 8), 1d0)
  end function

  function ieee_inf(s) result(r)
    real(8), intent(in) :: s
    real(8) :: r
    r = transfer(int(z'7FF0000000000000', 8), 1d0)
    if (s < 0) r = -r
  end function

  subroutine fmt8(v, d)
    real(8), intent(in) :: v
    character(len=*), intent(in) :: d
    character(len=400) :: out
    write(out, '(' // d // ',A)') v, '|'
    write(*, '(A,A,A,Z16.16,A,A,A)') 'FMT ', d, ' 8 ', v, ' [', out(1:index(out, '|') - 1), ']'
  end subroutine

  subroutine fmt4(v, d)
    real(4), intent(in) :: v
    character(len=*), intent(in) :: d
    character(len=400) :: out
    write(out, '(' // d // ',A)') v, '|'
    write(*, '(A,A,A,Z8.8,A,A,A)') 'FMT ', d, ' 4 ', v, ' [', out(1:index(out, '|') - 1), ']'
  end subroutine

  subroutine fmti(v, d)
    integer, intent(in) :: v
    character(len=*), intent(in) :: d
    character(len=400) :: out
    write(out, '(' // d // ',A)') v, '|'
    write(*, '(A,A,A,I0,A,A,A)') 'INT ', d, ' ', v, ' [', out(1:index(out, '|') - 1), ']'
  end subroutine

  subroutine fmta(t, d)
    character(len=*), intent(in) :: t, d
    character(len=400) :: out
    write(out, '(' // d // ',A)') t, '|'
    write(*, '(A,A,A,A,A,A,A)') 'TXT ', d, ' [', t, '] [', out(1:index(out, '|') - 1), ']'
  end subroutine

  ! Each case of the case file: a line with the item types (i integer,
  ! r real, d double precision) and the record count, then the records.
  subroutine list_cases(name)
    character(len=*), intent(in) :: name
    character(len=200) :: line, types, records(20)
    integer :: n, j, ios, c, nitems
    integer :: iv(10)
    real(4) :: rv(10)
    real(8) :: dv(10)
    character(len=400) :: result
    character(len=40) :: word
    open(10, file=name, status='old', action='read')
    do
       read(10, '(A)', iostat=ios) line
       if (ios /= 0) exit
       if (line(1:1) == '#' .or. len_trim(line) == 0) cycle
       read(line, *) types, n
       do j = 1, n
          read(10, '(A)') records(j)
       end do
       write(*, '(A,A,A,I0)') 'LIST ', trim(types), ' ', n
       do j = 1, n
          write(*, '(A)') trim(records(j))
       end do
       open(11, status='scratch', form='formatted')
       do j = 1, n
          write(11, '(A)') trim(records(j))
       end do
       rewind(11)
       nitems = len_trim(types)
       iv = -999; rv = -999.0; dv = -999d0
       call read_items(11, types(1:nitems), iv, rv, dv, ios)
       if (ios > 0) then
          write(*, '(A)') '=> ERR'
       else if (ios < 0) then
          write(*, '(A)') '=> EOF'
       else
          result = '=>'
          do c = 1, nitems
             select case (types(c:c))
             case ('i')
                write(word, '(I0)') iv(c)
             case ('r')
                write(word, '(Z8.8)') rv(c)
             case default
                write(word, '(Z16.16)') dv(c)
             end select
             result = trim(result) // ' ' // trim(word)
          end do
          read(11, '(A)', iostat=ios) line
          if (ios /= 0) then
             write(*, '(A,A)') trim(result), ' | NEXT EOF'
          else
             write(*, '(A,A,A,A)') trim(result), ' | NEXT [', trim(line), ']'
          end if
       end if
       close(11)
    end do
    close(10)
  end subroutine

  ! One list-directed read of up to six items of the given types.
  subroutine read_items(u, types, iv, rv, dv, ios)
    integer, intent(in) :: u
    character(len=*), intent(in) :: types
    integer, intent(inout) :: iv(10)
    real(4), intent(inout) :: rv(10)
    real(8), intent(inout) :: dv(10)
    integer, intent(out) :: ios
    select case (types)
    case ('i'); read(u, *, iostat=ios) iv(1)
    case ('r'); read(u, *, iostat=ios) rv(1)
    case ('d'); read(u, *, iostat=ios) dv(1)
    case ('ii'); read(u, *, iostat=ios) iv(1), iv(2)
    case ('rr'); read(u, *, iostat=ios) rv(1), rv(2)
    case ('ir'); read(u, *, iostat=ios) iv(1), rv(2)
    case ('rrr'); read(u, *, iostat=ios) rv(1), rv(2), rv(3)
    case ('iii'); read(u, *, iostat=ios) iv(1), iv(2), iv(3)
    case ('rri'); read(u, *, iostat=ios) rv(1), rv(2), iv(3)
    case ('rrrr'); read(u, *, iostat=ios) rv(1), rv(2), rv(3), rv(4)
    case ('irdi'); read(u, *, iostat=ios) iv(1), rv(2), dv(3), iv(4)
    case ('rrrrr'); read(u, *, iostat=ios) rv(1), rv(2), rv(3), rv(4), rv(5)
    case ('dd'); read(u, *, iostat=ios) dv(1), dv(2)
    case ('rd'); read(u, *, iostat=ios) rv(1), dv(2)
    case ('ri'); read(u, *, iostat=ios) rv(1), iv(2)
    case ('iri'); read(u, *, iostat=ios) iv(1), rv(2), iv(3)
    case default
       ios = 999
    end select
  end subroutine

end program
