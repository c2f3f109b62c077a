@echo off
rem rotline.exe run unattended, as Task Scheduler runs it: in this file's folder,
rem which holds rotline.exe and ROTLINE.LST. RL names the folder of STORE.DAT
rem (unless the user has set RL already). The screen goes to rotline.out, the line of a
rem failed run to rotline.err, and the exit code is the task's last result:
rem 0 done, 1 an error, 2 the help screen, 3 done but the position not stored,
rem 4 done but the screen could not be written, 255 Ctrl-C or Ctrl-Break.
rem   schtasks /Create /TN rotline /SC DAILY /ST 06:00 /TR "C:\rotline\rotline.cmd"
rem Edit first: the "set RL=" line below must name the folder that holds the
rem application's STORE.DAT (D:\app\data is only an example).
setlocal
cd /d "%~dp0"
if not defined RL set RL=D:\app\data
rotline.exe >rotline.out 2>rotline.err
exit /b %ERRORLEVEL%
