{ Prints the panel of fictif.dll as a Pascal host sees it, with Free
  Pascal's own floating-point settings (x87 control word $1332, MXCSR $1900:
  invalid operation, division by zero and overflow unmasked). Also resolves
  a few functions at run time, by plain and by decorated name.
    fpc -Twin32 show_panel.pas   (with fictif.pas beside it) }
program show_panel;

{$mode delphi}

uses
  windows, fictif;

function Quoted(p: PAnsiChar): AnsiString;
begin
  Result := '"' + AnsiString(p) + '"';
end;

function ChannelText(channel: Integer): AnsiString;
begin
  Str(channel, Result);
end;

function Same(a, b: PAnsiChar): Boolean;
begin
  Result := AnsiString(a) = AnsiString(b);
end;

var
  channel, agree: Integer;
  signalling, quiet: Double;
  bits: Int64 absolute signalling;
  quiet_bits: Int64 absolute quiet;
  library_handle: HMODULE;
  plain, decorated: Pointer;
  dynamic_stdead: function(canal: Integer): Double; stdcall;
  text_copy: AnsiString;

procedure Agrees(ok: Boolean; const what: AnsiString);
begin
  if ok then Inc(agree) else WriteLn('  differs: ', what);
end;

begin
  WriteLn(stdtitre);
  WriteLn(stddetail);
  WriteLn('floating-point settings: x87 control $', HexStr(Get8087CW, 4), ', MXCSR $', HexStr(GetSSECSR, 4));

  WriteLn;
  WriteLn('Analog inputs');
  for channel := 0 to 2 do
    WriteLn('  ', channel, ' ', Quoted(stdnea(channel)), ' / ', Quoted(stdnead(channel)), ': ',
            stdea(channel), ', ', stdead(channel):0:2, ' V, ', stdeadouble(channel):0:2, ' V, ',
            Quoted(stdeadstr(PAnsiChar(ChannelText(channel)))));

  WriteLn;
  WriteLn('Analog output');
  WriteLn('  0 ', Quoted(stdnsa(0)), ' / ', Quoted(stdnsad(0)));
  WriteLn('  stdsa(0, 12) = ', stdsa(0, 12), ', read back ', stdrsa(0));
  WriteLn('  stdsadstr("0", "2.5") = ', Quoted(stdsadstr('0', '2.5')), ', read back ', stdrsad(0):0:2);

  WriteLn;
  WriteLn('Binary inputs');
  for channel := 0 to 1 do
    WriteLn('  ', channel, ' ', Quoted(stdneb(channel)), ': ', stdeb(channel), ', ', stdebdouble(channel):0:1,
            ', ', Quoted(stdebstr(PAnsiChar(ChannelText(channel)))));

  WriteLn;
  WriteLn('Relays');
  stdsb(2, 1);
  stdsbdouble(3, 5.7);
  for channel := 0 to 3 do
    WriteLn('  ', channel, ' ', Quoted(stdnsb(channel)), ': ', stdrsb(channel));

  WriteLn;
  WriteLn('Out of range');
  WriteLn('  stdea(3) = ', stdea(3), ', stdead(3) = ', stdead(3):0:1, ', stdnea(3) = ', Quoted(stdnea(3)));
  quiet_bits := $7FF8000000000000;  { a quiet NaN }
  WriteLn('  stdeadouble(NaN) = ', stdeadouble(quiet):0:2, ' (channel -2147483648)');
  bits := $7FF4000000000001;  { a signalling NaN: unmasked, it would trap a careless library }
  stdsadouble(0, signalling);
  WriteLn('  stdsadouble(0, signalling NaN), read back: ', stdrsad(0):0:2);
  WriteLn('  stdsadstr("0", "1e39") = ', Quoted(stdsadstr('0', '1e39')));

  { The cdecl twins answer as their stdcall functions do. }
  agree := 0;
  Agrees(cea(1) = stdea(1), 'cea'); Agrees(cead(1) = stdead(1), 'cead'); Agrees(ceb(1) = stdeb(1), 'ceb');
  Agrees(csa(0, 7) = stdsa(0, 7), 'csa'); Agrees(crsa(0) = stdrsa(0), 'crsa');
  Agrees(csad(0, 1.5) = stdsad(0, 1.5), 'csad'); Agrees(crsad(0) = stdrsad(0), 'crsad');
  Agrees(csb(1, 1) = stdsb(1, 1), 'csb'); Agrees(crsb(1) = stdrsb(1), 'crsb');
  Agrees(cnea(0) = stdnea(0), 'cnea'); Agrees(cnead(0) = stdnead(0), 'cnead'); Agrees(cnsa(0) = stdnsa(0), 'cnsa');
  Agrees(cnsad(0) = stdnsad(0), 'cnsad'); Agrees(cneb(0) = stdneb(0), 'cneb'); Agrees(cnsb(0) = stdnsb(0), 'cnsb');
  Agrees(ctitre = stdtitre, 'ctitre'); Agrees(cdetail = stddetail, 'cdetail');
  Agrees(ceadouble(1.9) = stdeadouble(1.9), 'ceadouble'); Agrees(cneadouble(2) = stdneadouble(2), 'cneadouble');
  Agrees(csadouble(0, 2.25) = stdsadouble(0, 2.25), 'csadouble'); Agrees(cnsadouble(0) = stdnsadouble(0), 'cnsadouble');
  Agrees(cebdouble(1) = stdebdouble(1), 'cebdouble'); Agrees(cnebdouble(1) = stdnebdouble(1), 'cnebdouble');
  Agrees(csbdouble(3, -2.5) = stdsbdouble(3, -2.5), 'csbdouble'); Agrees(cnsbdouble(3) = stdnsbdouble(3), 'cnsbdouble');
  text_copy := AnsiString(ceadstr('2')); Agrees(Same(PAnsiChar(text_copy), stdeadstr('2')), 'ceadstr');
  Agrees(cneadstr('1') = stdneadstr('1'), 'cneadstr');
  text_copy := AnsiString(csadstr('0', '0.1')); Agrees(Same(PAnsiChar(text_copy), stdsadstr('0', '0.1')), 'csadstr');
  Agrees(cnsadstr('0') = stdnsadstr('0'), 'cnsadstr');
  text_copy := AnsiString(cebstr('2')); Agrees(Same(PAnsiChar(text_copy), stdebstr('2')), 'cebstr');
  Agrees(cnebstr('1') = stdnebstr('1'), 'cnebstr');
  text_copy := AnsiString(csbstr('1', '16777217')); Agrees(Same(PAnsiChar(text_copy), stdsbstr('1', '16777217')), 'csbstr');
  Agrees(cnsbstr('2') = stdnsbstr('2'), 'cnsbstr');
  WriteLn;
  WriteLn('The c twins answer as the std functions: ', agree, ' of 33');

  { Resolved at run time, as a host that loads drivers by name does. }
  library_handle := LoadLibrary(FictifDll);
  plain := GetProcAddress(library_handle, 'stdead');
  decorated := GetProcAddress(library_handle, 'stdead@4');
  dynamic_stdead := plain;
  WriteLn('Run time: stdead and stdead@4 are one entry: ', (plain <> nil) and (plain = decorated),
          '; stdead(2) = ', dynamic_stdead(2):0:2);
  FreeLibrary(library_handle);
end.
