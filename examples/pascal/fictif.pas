{ Free Pascal (Delphi mode) declarations of every function of fictif.dll:
  copy this unit into a host. The std functions are stdcall, their c twins
  cdecl; texts are PAnsiChar in Windows-1252, owned by the library. The text
  results of the value operations share one buffer: copy a text before the
  next such call. }
unit fictif;

{$mode delphi}

interface

const
  FictifDll = 'fictif.dll';
  { The in-band error values of a channel an operation does not serve. }
  FictifIntError = 777;
  FictifDoubleError = -777.0;

{ stdcall }
function stdea(canal: Integer): Integer; stdcall; external FictifDll;
function stdnea(canal: Integer): PAnsiChar; stdcall; external FictifDll;
function stdead(canal: Integer): Double; stdcall; external FictifDll;
function stdnead(canal: Integer): PAnsiChar; stdcall; external FictifDll;
function stdsa(canal: Integer; valeur: Integer): Integer; stdcall; external FictifDll;
function stdnsa(canal: Integer): PAnsiChar; stdcall; external FictifDll;
function stdsad(canal: Integer; valeur: Double): Double; stdcall; external FictifDll;
function stdnsad(canal: Integer): PAnsiChar; stdcall; external FictifDll;
function stdrsa(canal: Integer): Integer; stdcall; external FictifDll;
function stdrsad(canal: Integer): Double; stdcall; external FictifDll;
function stdeb(canal: Integer): Integer; stdcall; external FictifDll;
function stdneb(canal: Integer): PAnsiChar; stdcall; external FictifDll;
function stdsb(canal: Integer; valeur: Integer): Integer; stdcall; external FictifDll;
function stdnsb(canal: Integer): PAnsiChar; stdcall; external FictifDll;
function stdrsb(canal: Integer): Integer; stdcall; external FictifDll;
function stdtitre: PAnsiChar; stdcall; external FictifDll;
function stddetail: PAnsiChar; stdcall; external FictifDll;
function stdeadouble(canal: Double): Double; stdcall; external FictifDll;
function stdneadouble(canal: Double): PAnsiChar; stdcall; external FictifDll;
function stdsadouble(canal: Double; valeur: Double): Double; stdcall; external FictifDll;
function stdnsadouble(canal: Double): PAnsiChar; stdcall; external FictifDll;
function stdebdouble(canal: Double): Double; stdcall; external FictifDll;
function stdnebdouble(canal: Double): PAnsiChar; stdcall; external FictifDll;
function stdsbdouble(canal: Double; valeur: Double): Double; stdcall; external FictifDll;
function stdnsbdouble(canal: Double): PAnsiChar; stdcall; external FictifDll;
function stdeadstr(canal: PAnsiChar): PAnsiChar; stdcall; external FictifDll;
function stdneadstr(canal: PAnsiChar): PAnsiChar; stdcall; external FictifDll;
function stdsadstr(canal: PAnsiChar; valeur: PAnsiChar): PAnsiChar; stdcall; external FictifDll;
function stdnsadstr(canal: PAnsiChar): PAnsiChar; stdcall; external FictifDll;
function stdebstr(canal: PAnsiChar): PAnsiChar; stdcall; external FictifDll;
function stdnebstr(canal: PAnsiChar): PAnsiChar; stdcall; external FictifDll;
function stdsbstr(canal: PAnsiChar; valeur: PAnsiChar): PAnsiChar; stdcall; external FictifDll;
function stdnsbstr(canal: PAnsiChar): PAnsiChar; stdcall; external FictifDll;

{ cdecl }
function cea(canal: Integer): Integer; cdecl; external FictifDll;
function cnea(canal: Integer): PAnsiChar; cdecl; external FictifDll;
function cead(canal: Integer): Double; cdecl; external FictifDll;
function cnead(canal: Integer): PAnsiChar; cdecl; external FictifDll;
function csa(canal: Integer; valeur: Integer): Integer; cdecl; external FictifDll;
function cnsa(canal: Integer): PAnsiChar; cdecl; external FictifDll;
function csad(canal: Integer; valeur: Double): Double; cdecl; external FictifDll;
function cnsad(canal: Integer): PAnsiChar; cdecl; external FictifDll;
function crsa(canal: Integer): Integer; cdecl; external FictifDll;
function crsad(canal: Integer): Double; cdecl; external FictifDll;
function ceb(canal: Integer): Integer; cdecl; external FictifDll;
function cneb(canal: Integer): PAnsiChar; cdecl; external FictifDll;
function csb(canal: Integer; valeur: Integer): Integer; cdecl; external FictifDll;
function cnsb(canal: Integer): PAnsiChar; cdecl; external FictifDll;
function crsb(canal: Integer): Integer; cdecl; external FictifDll;
function ctitre: PAnsiChar; cdecl; external FictifDll;
function cdetail: PAnsiChar; cdecl; external FictifDll;
function ceadouble(canal: Double): Double; cdecl; external FictifDll;
function cneadouble(canal: Double): PAnsiChar; cdecl; external FictifDll;
function csadouble(canal: Double; valeur: Double): Double; cdecl; external FictifDll;
function cnsadouble(canal: Double): PAnsiChar; cdecl; external FictifDll;
function cebdouble(canal: Double): Double; cdecl; external FictifDll;
function cnebdouble(canal: Double): PAnsiChar; cdecl; external FictifDll;
function csbdouble(canal: Double; valeur: Double): Double; cdecl; external FictifDll;
function cnsbdouble(canal: Double): PAnsiChar; cdecl; external FictifDll;
function ceadstr(canal: PAnsiChar): PAnsiChar; cdecl; external FictifDll;
function cneadstr(canal: PAnsiChar): PAnsiChar; cdecl; external FictifDll;
function csadstr(canal: PAnsiChar; valeur: PAnsiChar): PAnsiChar; cdecl; external FictifDll;
function cnsadstr(canal: PAnsiChar): PAnsiChar; cdecl; external FictifDll;
function cebstr(canal: PAnsiChar): PAnsiChar; cdecl; external FictifDll;
function cnebstr(canal: PAnsiChar): PAnsiChar; cdecl; external FictifDll;
function csbstr(canal: PAnsiChar; valeur: PAnsiChar): PAnsiChar; cdecl; external FictifDll;
function cnsbstr(canal: PAnsiChar): PAnsiChar; cdecl; external FictifDll;

implementation

end.
