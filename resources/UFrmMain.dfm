object FrmMain: TFrmMain
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu, biMinimize]
  Caption = 'Ostrel Informatique'
  ClientHeight = 555
  ClientWidth = 617
  Color = clWindow
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'Segoe UI'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object PanelLeft: TPanel
    Left = 0
    Top = 0
    Width = 366
    Height = 480
    Align = alClient
    BevelOuter = bvNone
    ShowCaption = False
    TabOrder = 0
    object TitledPanelDetectedScreen: TOstrel_TitledPanel
      Left = 0
      Top = 0
      Width = 366
      Height = 129
      Align = alTop
      BevelOuter = bvNone
      TabOrder = 0
      Title = 'Ecrans d'#233'tect'#233's'
      TitleFont.Charset = DEFAULT_CHARSET
      TitleFont.Color = clWindow
      TitleFont.Height = -12
      TitleFont.Name = 'Segoe UI'
      TitleFont.Style = [fsBold]
      object MemoDetectedScreen: TMemo
        Left = 0
        Top = 21
        Width = 366
        Height = 67
        Align = alClient
        BorderStyle = bsNone
        Lines.Strings = (
          'MemoScreen')
        TabOrder = 0
      end
      object Panel2: TPanel
        Left = 0
        Top = 88
        Width = 366
        Height = 41
        Align = alBottom
        BevelInner = bvLowered
        ShowCaption = False
        TabOrder = 1
        object LabelCurrentMousePosition: TLabel
          Left = 9
          Top = 5
          Width = 147
          Height = 15
          Caption = 'LabelCurrentMousePosition'
        end
        object Label2: TLabel
          Left = 7
          Top = 23
          Width = 133
          Height = 15
          Cursor = crHandPoint
          Caption = 'www.ostrel-informatique.example'
          Font.Charset = DEFAULT_CHARSET
          Font.Color = clBlue
          Font.Height = -12
          Font.Name = 'Segoe UI'
          Font.Style = [fsUnderline]
          ParentFont = False
          OnClick = Label2Click
        end
      end
    end
    object TitledPanelScreenInformations: TOstrel_TitledPanel
      Left = 0
      Top = 129
      Width = 366
      Height = 351
      Align = alClient
      BevelOuter = bvNone
      TabOrder = 1
      Title = 'Informations '#233'crans'
      TitleFont.Charset = DEFAULT_CHARSET
      TitleFont.Color = clWindow
      TitleFont.Height = -12
      TitleFont.Name = 'Segoe UI'
      TitleFont.Style = [fsBold]
      object Memo2: TMemo
        Left = 0
        Top = 21
        Width = 366
        Height = 330
        Align = alClient
        BorderStyle = bsNone
        Lines.Strings = (
          'Memo2')
        ScrollBars = ssVertical
        TabOrder = 0
      end
    end
  end
  object Bevel2: TBevel
    Left = 366
    Top = 0
    Width = 2
    Height = 480
    Align = alRight
    Shape = bsLeftLine
  end
  object TitledPanelLogAction: TOstrel_TitledPanel
    Left = 368
    Top = 0
    Width = 249
    Height = 480
    Align = alRight
    BevelOuter = bvNone
    TabOrder = 2
    Title = 'Log action'
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindow
    TitleFont.Height = -12
    TitleFont.Name = 'Segoe UI'
    TitleFont.Style = [fsBold]
    object ListBoxLogAction: TListBox
      Left = 0
      Top = 21
      Width = 249
      Height = 459
      Align = alClient
      BorderStyle = bsNone
      ItemHeight = 15
      TabOrder = 0
    end
  end
  object TitledPanelParameters: TOstrel_TitledPanel
    Left = 0
    Top = 480
    Width = 617
    Height = 75
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    Title = 'Param'#232'trage'
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindow
    TitleFont.Height = -12
    TitleFont.Name = 'Segoe UI'
    TitleFont.Style = [fsBold]
    object Label1: TLabel
      Left = 259
      Top = 54
      Width = 260
      Height = 15
      Caption = '(Peut ralentir l'#233'g'#232'rement la r'#233'activit'#233' de la souris)'
    end
    object ToggleSwitchMakeSoundOnScreenChange: TOstrel_ToggleSwitch
      Left = 3
      Top = 22
      Width = 250
      Height = 25
      Alignment = taLeftJustify
      AutoSize = False
      State = tssOn
      StateCaptions.CaptionOn = 'Jouer un son au changement d'#39#233'cran'
      StateCaptions.CaptionOff = 'Jouer un son au changement d'#39#233'cran'
      TabOrder = 0
      IsOn = True
      OuiNon = 'O'
      Checked = True
      Caption = 'Jouer un son au changement d'#39#233'cran'
      ThumbOnColor = clLime
    end
    object ToggleSwitchKeepApplicationOnTop: TOstrel_ToggleSwitch
      Left = 376
      Top = 23
      Width = 217
      Height = 25
      Alignment = taLeftJustify
      AutoSize = False
      StateCaptions.CaptionOn = 'Garder l'#39'application au dessus'
      StateCaptions.CaptionOff = 'Garder l'#39'application au dessus'
      TabOrder = 1
      OnClick = ToggleSwitchKeepApplicationOnTopClick
      OuiNon = 'N'
      Caption = 'Garder l'#39'application au dessus'
      ThumbOnColor = clLime
    end
    object ToggleSwitchLogMouseAction: TOstrel_ToggleSwitch
      Left = 3
      Top = 49
      Width = 250
      Height = 25
      Alignment = taLeftJustify
      AutoSize = False
      StateCaptions.CaptionOn = '"Loguer" les actions de la souris'
      StateCaptions.CaptionOff = '"Loguer" les actions de la souris'
      TabOrder = 2
      OuiNon = 'N'
      Caption = '"Loguer" les actions de la souris'
      ThumbOnColor = clLime
    end
  end
  object ImageListTrayIcon: TImageList
    Height = 32
    Width = 32
    Resources.Strings = (
      'DIGIT1'
      'DIGIT2'
      'DIGIT3'
      'DIGIT4'
      'DIGIT5'
      'DIGIT6'
      'DIGIT7'
      'DIGIT8'
      'DIGIT9')
  end
  object ActionListMain: TActionList
    object ActionClose: TAction
      Caption = 'Quitter'
      OnExecute = ActionCloseExecute
    end
    object ActionRestore: TAction
      Caption = 'Restaure l'#39'application'
      OnExecute = ActionRestoreExecute
    end
  end
  object PopupMenuTrayIcon: TPopupMenu
    OnPopup = PopupMenuTrayIconPopup
    object Restaurelapplication1: TMenuItem
      Action = ActionRestore
      Default = True
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object MenuItemShowScreenReached: TMenuItem
      AutoCheck = True
      Caption = 'Afficher l'#39#233'cran atteint'
    end
    object MenuItemStartWithWindows: TMenuItem
      Caption = 'D'#233'marrer avec Windows'
      OnClick = MenuItemStartWithWindowsClick
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object ActionClose1: TMenuItem
      Action = ActionClose
    end
  end
  object JvTrayIcon: TJvTrayIcon
    Active = True
    DropDownMenu = PopupMenuTrayIcon
    Icons = ImageListTrayIcon
    PopupMenu = PopupMenuTrayIcon
    OnDblClick = JvTrayIconDblClick
  end
  object JvFormStorageMain: TJvFormStorage
    AppStorage = DmMain.JvAppIniFileStorageMain
    AppStoragePath = '%FORM_NAME%\'
    Options = [fpLocation]
    StoredProps.Strings = (
      'ToggleSwitchMakeSoundOnScreenChange.Checked'
      'ToggleSwitchLogMouseAction.Checked'
      'ToggleSwitchKeepApplicationOnTop.Checked'
      'MenuItemShowScreenReached.Checked')
  end
end
